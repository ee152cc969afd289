-- Acting on many articles at once: a session enables the roles that reach a schema, and
-- one call writes a comment on many articles. Nothing here commits.

insert into zyl_role_admin.app_role (role_name) values ('zylr_brimlex') on conflict do nothing;

-- Enables the application roles the session user holds that may use the schema (its
-- name compared without regard to case); p_keep adds them to the enabled set instead of
-- replacing it. Runs as the caller: it only changes the caller's own session setting.
create or replace function zyl_role_admin.enable_roles_for_schema(p_schema text, p_keep boolean default false)
returns void
language plpgsql
set search_path = pg_catalog, pg_temp
as $$
declare
  skjema oid;
  roller text;
begin
  select n.oid into skjema
    from pg_catalog.pg_namespace n
   where pg_catalog.lower(n.nspname) = pg_catalog.lower(p_schema)
   order by n.nspname
   limit 1;
  if skjema is null then
    raise exception 'Ukjend skjema: %', p_schema using errcode = '3F000';
  end if;
  select pg_catalog.string_agg(a.role_name, ',')
    into roller
    from zyl_role_admin.app_role a
    join pg_catalog.pg_roles r on r.rolname = a.role_name
   where pg_catalog.pg_has_role(session_user, r.oid, 'MEMBER')
     and pg_catalog.has_schema_privilege(r.oid, skjema, 'USAGE');
  if p_keep then
    roller := pg_catalog.concat_ws(',', nullif(pg_catalog.current_setting('zyl.enabled_roles', true), ''),
                                   roller);
  end if;
  perform zyl_role_admin.set_roles(coalesce(roller, ''));
end $$;
grant execute on function zyl_role_admin.enable_roles_for_schema(text, boolean) to zyl_brukar;

-- One comment per distinct article (first occurrence decides the order), sent now to
-- every named person that is neither NULL nor blank, then to the groups the flags ask
-- for. An unknown article or person raises naming it, so the call stores all or nothing.
create or replace function rediger.kommentar(
  tittel text, kommentar text, artiklar bigint[], personar text[],
  til_redaktor integer, til_mi_gruppe integer, til_min_gruppeleiar integer,
  til_red_gruppe integer, til_red_gruppeleiar integer, til_hovudredaktor integer)
returns void
language plpgsql security definer
set search_path = pg_catalog, zyl_leks_brimlex, zyl_metadata, pg_temp as $$
declare
  forfattar varchar := rediger.brukar_person();
  mottakarar text[];
  ukjend text;
  art bigint;
  ny_id bigint;
begin
  select pg_catalog.array_agg(distinct p)
    into mottakarar
    from pg_catalog.unnest(kommentar.personar) p
   where p is not null and pg_catalog.btrim(p) <> '';
  select m into ukjend
    from pg_catalog.unnest(mottakarar) m
   where not exists (select 1 from zyl_leks_brimlex.person x where x.person_id = m)
   limit 1;
  if ukjend is not null then
    raise exception 'Ukjend person: %', ukjend using errcode = '22023';
  end if;
  for art in
    select u.a from pg_catalog.unnest(kommentar.artiklar) with ordinality u(a, n)
     group by u.a order by pg_catalog.min(u.n)
  loop
    if art is null or not exists (select 1 from zyl_leks_brimlex.artikkel x where x.artikkel_id = art) then
      raise exception 'Ukjend artikkel: %', coalesce(art::text, 'NULL') using errcode = '22023';
    end if;
    ny_id := pg_catalog.nextval('zyl_leks_brimlex.seq_art_kommentar_id');
    insert into zyl_leks_brimlex.artikkel_kommentar (kommentar_id, artikkel_id, person_id, tittel, kommentar)
    values (ny_id, art, forfattar, kommentar.tittel, kommentar.kommentar);
    insert into zyl_leks_brimlex.artikkel_kommentar_dist (kommentar_id, person_id, distribusjonsdato)
    select ny_id, m, localtimestamp(0) from pg_catalog.unnest(mottakarar) m;
    if til_redaktor = 1 then perform rediger.kommentar_send_til_redaktor(ny_id); end if;
    if til_mi_gruppe = 1 then perform rediger.kommentar_send_til_min_grp(ny_id); end if;
    if til_min_gruppeleiar = 1 then perform rediger.kommentar_send_til_min_grpleir(ny_id); end if;
    if til_red_gruppe = 1 then perform rediger.kommentar_send_til_red_grp(ny_id); end if;
    if til_red_gruppeleiar = 1 then perform rediger.kommentar_send_til_red_grpleir(ny_id); end if;
    if til_hovudredaktor = 1 then perform rediger.kommentar_send_til_h_redaktor(ny_id); end if;
  end loop;
end $$;
revoke execute on function rediger.kommentar(text, text, bigint[], text[], integer, integer, integer, integer,
                                             integer, integer) from public;
grant execute on function rediger.kommentar(text, text, bigint[], text[], integer, integer, integer, integer,
                                            integer, integer) to zylr_brimlex;
