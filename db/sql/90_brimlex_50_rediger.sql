-- The editing package of the dictionary (shared with other collections). Its routines
-- never commit: the editor's transaction does.

create schema if not exists rediger;

-- The dictionary person of the logged-on user, or null.
create or replace function rediger.brukar_person() returns varchar
language sql stable security definer
set search_path = pg_catalog, zyl_leks_brimlex, zyl_metadata, pg_temp as $$
  select p.person_id from zyl_leks_brimlex.person p
   where pg_catalog.upper(p.brukarnamn) = pg_catalog.upper(session_user::text)
$$;

-- 1 when the article exists, its status may be changed and the logged-on user's person is
-- its current responsible editor; else 0.
create or replace function rediger.kan_endre_artikkel(artikkel_id bigint) returns integer
language sql stable security definer
set search_path = pg_catalog, zyl_leks_brimlex, zyl_metadata, pg_temp as $$
  select case when exists (
           select 1
             from zyl_leks_brimlex.artikkel a
             join zyl_leks_brimlex.status_historie sh on sh.status_id = a.status_id
             join zyl_leks_brimlex.status s on s.status = sh.status
             join zyl_leks_brimlex.artikkel_redaktor r on r.redaktor_id = a.redaktor_id
            where a.artikkel_id = kan_endre_artikkel.artikkel_id
              and s.kan_endrast = 1
              and r.person_id = rediger.brukar_person())
         then 1 else 0 end
$$;

-- A new article: its headword linked first, its root sense block, status "Ny" and the
-- caller as responsible editor; with a meta-dictionary article also the links to it. A
-- missing headword is taken from the meta article: its form of sprakform valid at dato
-- (DD-MM-YYYY), else its first. Returns the article id.
create or replace function rediger.ny_artikkel(
  artikkeltype text, ord text, homografnr bigint,
  metaordbok_id text default null, sprakform text default null, dato text default null)
returns bigint
language plpgsql security definer
set search_path = pg_catalog, zyl_leks_brimlex, zyl_metadata, pg_temp as $$
declare
  person varchar := rediger.brukar_person();
  typ text := pg_catalog.upper(ny_artikkel.artikkeltype);
  mo_id bigint;
  dag timestamp;
  oppslagsord text := ny_artikkel.ord;
  ny_id bigint;
  ny_lemma bigint;
  ny_status bigint;
  ny_redaktor bigint;
begin
  if person is null then
    raise exception 'Brukaren % er ikkje registrert som person i ordboka', session_user;
  end if;
  if not exists (select 1 from zyl_leks_brimlex.artikkeltype t where t.artikkeltype = typ) then
    raise exception 'Ukjend artikkeltype: %', ny_artikkel.artikkeltype;
  end if;
  if ny_artikkel.metaordbok_id is not null then
    begin
      mo_id := ny_artikkel.metaordbok_id::bigint;
    exception when invalid_text_representation or numeric_value_out_of_range then
      mo_id := null;
    end;
    if mo_id is null
       or not exists (select 1 from zyl_leks_metaordbok.artikkel m where m.artikkel = mo_id) then
      raise exception 'Ukjend metaordboksartikkel: %', ny_artikkel.metaordbok_id;
    end if;
  end if;
  if oppslagsord is null and mo_id is not null then
    if ny_artikkel.dato is not null then
      begin
        dag := pg_catalog.to_timestamp(ny_artikkel.dato, 'DD-MM-YYYY');
      exception when others then
        raise exception 'Ugyldig dato: % (skal vere DD-MM-YYYY)', ny_artikkel.dato;
      end;
    end if;
    select o.oppslagsform into oppslagsord
      from zyl_leks_metaordbok.oppslagsform o
     where o.artikkel = mo_id
     order by (pg_catalog.upper(o.sprakform) = pg_catalog.upper(ny_artikkel.sprakform)
               and (dag is null or ((o.fra is null or o.fra <= dag) and (o.til is null or o.til >= dag))))
              is true desc,
              o.oppslag
     limit 1;
  end if;
  if oppslagsord is null then
    raise exception 'Artikkelen manglar oppslagsord';
  end if;

  ny_id := pg_catalog.nextval('zyl_leks_brimlex.seq_artikkel_id');
  insert into zyl_leks_brimlex.artikkel (artikkel_id, artikkeltype, sortform)
  values (ny_id, typ, oppslagsord);

  ny_lemma := pg_catalog.nextval('zyl_leks_brimlex.seq_lemma_id');
  insert into zyl_leks_brimlex.lemma (lemma_id, ord, homografnr)
  values (ny_lemma, oppslagsord, coalesce(ny_artikkel.homografnr, 0));
  insert into zyl_leks_brimlex.artikkel_lemma (artikkel_id, lemma_id, rekkefolge)
  values (ny_id, ny_lemma, 1);

  insert into zyl_leks_brimlex.definisjonsdel (definisjon_id, forelder_definisjon, artikkel_id, rekkefolge, type)
  values (pg_catalog.nextval('zyl_leks_brimlex.seq_definisjon_id'), null, ny_id, 0, 'ROT');

  ny_status := pg_catalog.nextval('zyl_leks_brimlex.seq_status_id');
  insert into zyl_leks_brimlex.status_historie (status_id, artikkel_id, status, person_id)
  values (ny_status, ny_id, 'Ny', person);
  ny_redaktor := pg_catalog.nextval('zyl_leks_brimlex.seq_redaktor_id');
  insert into zyl_leks_brimlex.artikkel_redaktor (redaktor_id, artikkel_id, person_id)
  values (ny_redaktor, ny_id, person);
  update zyl_leks_brimlex.artikkel a set status_id = ny_status, redaktor_id = ny_redaktor
   where a.artikkel_id = ny_id;

  if mo_id is not null then
    insert into zyl_leks_brimlex.lemma_metaordboka (lemma_id, ref_id, ref_tabell_id, ref_objekt)
    values (ny_lemma, pg_catalog.nextval('zyl_leks_brimlex.seq_lemma_metaordboka_refid'), 1100, mo_id::text);
    insert into zyl_leks_brimlex.artikkel_metaordboka (artikkel_id, mo_artikkel_id) values (ny_id, mo_id);
  end if;
  return ny_id;
end $$;

revoke execute on all functions in schema rediger from public;
grant usage on schema rediger to zylr_brimlex;
grant execute on function rediger.kan_endre_artikkel(bigint),
  rediger.ny_artikkel(text, text, bigint, text, text, text) to zylr_brimlex;

-- The dictionary's rights: its role reads every view and its sequences and writes only the
-- views the editor writes, each through a trigger that checks the writer (90_brimlex_40_views.sql);
-- the routines write the rest. The metadata administrator writes the persons, groups,
-- statuses, status history, logs, article types, lookup lists and style sheets.
grant usage on schema zyl_leks_brimlex to zylr_brimlex, zyl_forvaltar;
grant select on all tables in schema zyl_leks_brimlex to zylr_brimlex, zyl_forvaltar;
grant usage, select on all sequences in schema zyl_leks_brimlex to zylr_brimlex;
revoke insert, update, delete, truncate on all tables in schema zyl_leks_brimlex from zylr_brimlex;
grant update on zyl_leks_brimlex.v_artikkel, zyl_leks_brimlex.v_artikkel_publ_invertert, zyl_leks_brimlex.v_lemma,
  zyl_leks_brimlex.v_definisjonsdel, zyl_leks_brimlex.v_underartikkel to zylr_brimlex;
grant delete on zyl_leks_brimlex.v_hp_uttale_belegg, zyl_leks_brimlex.v_hp_eldre_kjelde_belegg,
  zyl_leks_brimlex.v_hp_skriftform_form_belegg, zyl_leks_brimlex.v_hp_skriftform_belegg,
  zyl_leks_brimlex.v_hp_maalfoere_form_belegg, zyl_leks_brimlex.v_hp_maalfoere_belegg,
  zyl_leks_brimlex.v_hp_etymologi_spraak_belegg, zyl_leks_brimlex.v_hp_etymologi_litt_belegg to zylr_brimlex;
grant insert, update, delete on zyl_leks_brimlex.v_artikkel_kommentar, zyl_leks_brimlex.v_artikkel_kommentar_dist,
  zyl_leks_brimlex.v_grammatikk, zyl_leks_brimlex.v_boyingsform, zyl_leks_brimlex.v_lemma_metaordboka,
  zyl_leks_brimlex.v_def_tyding, zyl_leks_brimlex.v_def_doeme, zyl_leks_brimlex.v_def_tyding_bruksmarkering,
  zyl_leks_brimlex.v_def_tyding_litteratur, zyl_leks_brimlex.v_def_tyding_stad, zyl_leks_brimlex.v_def_tyding_kryssref,
  zyl_leks_brimlex.v_def_tyding_belegg, zyl_leks_brimlex.v_def_tyding_litt_belegg,
  zyl_leks_brimlex.v_def_tyding_stad_belegg, zyl_leks_brimlex.v_def_samansettingsrekkje,
  zyl_leks_brimlex.v_def_samansetting_kryssref, zyl_leks_brimlex.v_hp_uttale, zyl_leks_brimlex.v_hp_eldre_kjelde,
  zyl_leks_brimlex.v_hp_skriftform, zyl_leks_brimlex.v_hp_skriftform_form, zyl_leks_brimlex.v_hp_skriftform_kjelde,
  zyl_leks_brimlex.v_hp_maalfoere, zyl_leks_brimlex.v_hp_maalfoere_underkategori, zyl_leks_brimlex.v_hp_maalfoere_form,
  zyl_leks_brimlex.v_hp_maalfoere_kjelde, zyl_leks_brimlex.v_hp_etymologi_spraak,
  zyl_leks_brimlex.v_hp_etymologi_tilvising, zyl_leks_brimlex.v_hp_etymologi_litteratur to zylr_brimlex;
grant insert, update, delete on zyl_leks_brimlex.v_person, zyl_leks_brimlex.v_redaksjonsgruppe,
  zyl_leks_brimlex.v_person_redaksjonsgruppe, zyl_leks_brimlex.v_status, zyl_leks_brimlex.v_status_overgang,
  zyl_leks_brimlex.v_status_historie, zyl_leks_brimlex.v_artikkel_logg, zyl_leks_brimlex.v_artikkeltyper,
  zyl_leks_brimlex.v_stylesheet, zyl_leks_brimlex.v_ordklasse, zyl_leks_brimlex.v_ordklasse_tilstand,
  zyl_leks_brimlex.v_bruksmarkering, zyl_leks_brimlex.v_spraak, zyl_leks_brimlex.v_alt_heimfestingar,
  zyl_leks_brimlex.v_hp_skriftform_innl_tekst, zyl_leks_brimlex.v_hp_maalfoere_innl_tekst,
  zyl_leks_brimlex.v_hp_maalfoere_underkategoriar, zyl_leks_brimlex.v_hp_mlf_kjelde_bindetekst to zyl_forvaltar;
grant usage on schema formater, referanse, litteratur_pkg, brimlex_litt, zyl_leks_metaordbok, zyl_leks_setlark
  to zylr_brimlex;
-- The neighbours' tables by name (their bibliography views are granted in 96_bibliografi.sql):
-- a schema-wide grant, run again, would open the later tables too.
grant select on zyl_leks_metaordbok.artikkel, zyl_leks_metaordbok.oppslagsform, zyl_leks_setlark.bibliografi,
  zyl_leks_setlark.bibl_litt_delfelt to zylr_brimlex;

-- The tests write base tables directly, to plant rows the views would refuse.
do $$
declare
  t text;
begin
  for t in
    select c.relname from pg_catalog.pg_class c
     where c.relnamespace = 'zyl_leks_brimlex'::regnamespace and c.relkind = 'r'
       and c.relname not in ('referanse_stotte', 'referanse_tittel')
  loop
    perform zyl_setup.grant_to_logins(
      pg_catalog.format('insert, update, delete on zyl_leks_brimlex.%I', t), 'zyltest');
  end loop;
end $$;
select zyl_setup.grant_to_logins(
  'insert, update, delete on zyl_leks_metaordbok.artikkel, zyl_leks_metaordbok.oppslagsform,'
  ' zyl_leks_setlark.bibliografi, zyl_leks_setlark.bibl_litt_delfelt', 'zyltest');
