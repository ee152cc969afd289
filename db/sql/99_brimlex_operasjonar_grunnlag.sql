-- The status, editor and comment-recipient routines the operations on many articles
-- call, made here only where the database lacks a routine of that name: the article
-- header's own definitions, installed earlier, take precedence.

do $do$
declare
  def record;
begin
  for def in
    select * from (values
      ('sett_status', $f$
create function rediger.sett_status(artikkel_id bigint, status text) returns void
language plpgsql security definer
set search_path = pg_catalog, zyl_leks_brimlex, zyl_metadata, pg_temp as $b$
declare
  noverande text;
  ny_id bigint;
begin
  select sh.status into noverande
    from zyl_leks_brimlex.artikkel a
    left join zyl_leks_brimlex.status_historie sh on sh.status_id = a.status_id
   where a.artikkel_id = sett_status.artikkel_id
     for update of a;
  if not found then
    raise exception 'Ukjend artikkel: %', sett_status.artikkel_id using errcode = '22023';
  end if;
  if not exists (select 1 from zyl_leks_brimlex.status_overgang o
                  where o.fra_status = noverande and o.til_status = sett_status.status) then
    raise exception 'Artikkel % kan ikkje gå frå status «%» til «%»',
      sett_status.artikkel_id, noverande, sett_status.status using errcode = '22023';
  end if;
  ny_id := pg_catalog.nextval('zyl_leks_brimlex.seq_status_id');
  insert into zyl_leks_brimlex.status_historie (status_id, artikkel_id, status, person_id)
  values (ny_id, sett_status.artikkel_id, sett_status.status, rediger.brukar_person());
  update zyl_leks_brimlex.artikkel a set status_id = ny_id where a.artikkel_id = sett_status.artikkel_id;
end $b$;
revoke execute on function rediger.sett_status(bigint, text) from public;
grant execute on function rediger.sett_status(bigint, text) to zylr_brimlex;
$f$),
      ('sett_redaktor', $f$
create function rediger.sett_redaktor(artikkel_id bigint, redaktor text) returns void
language plpgsql security definer
set search_path = pg_catalog, zyl_leks_brimlex, zyl_metadata, pg_temp as $b$
declare
  gjeldande text;
  ny_id bigint;
begin
  select r.person_id into gjeldande
    from zyl_leks_brimlex.artikkel a
    left join zyl_leks_brimlex.artikkel_redaktor r on r.redaktor_id = a.redaktor_id
   where a.artikkel_id = sett_redaktor.artikkel_id
     for update of a;
  if not found then
    raise exception 'Ukjend artikkel: %', sett_redaktor.artikkel_id using errcode = '22023';
  end if;
  if not exists (select 1 from zyl_leks_brimlex.person p
                  where p.person_id = sett_redaktor.redaktor and p.aktiv = 1) then
    raise exception 'Ukjend eller inaktiv person: %', sett_redaktor.redaktor using errcode = '22023';
  end if;
  if gjeldande is distinct from rediger.brukar_person() then
    raise exception 'Berre redaktøren (%) kan gi artikkel % til ein annan redaktør',
      coalesce(gjeldande, '-'), sett_redaktor.artikkel_id using errcode = '42501';
  end if;
  update zyl_leks_brimlex.artikkel_redaktor r set til_dato = localtimestamp(0)
    from zyl_leks_brimlex.artikkel a
   where a.artikkel_id = sett_redaktor.artikkel_id and r.redaktor_id = a.redaktor_id;
  ny_id := pg_catalog.nextval('zyl_leks_brimlex.seq_redaktor_id');
  insert into zyl_leks_brimlex.artikkel_redaktor (redaktor_id, artikkel_id, person_id)
  values (ny_id, sett_redaktor.artikkel_id, sett_redaktor.redaktor);
  update zyl_leks_brimlex.artikkel a set redaktor_id = ny_id where a.artikkel_id = sett_redaktor.artikkel_id;
end $b$;
revoke execute on function rediger.sett_redaktor(bigint, text) from public;
grant execute on function rediger.sett_redaktor(bigint, text) to zylr_brimlex;
$f$)) v(namn, tekst)
  loop
    if not exists (select 1 from pg_catalog.pg_proc p
                    where p.pronamespace = 'rediger'::regnamespace and p.proname = def.namn) then
      execute def.tekst;
    end if;
  end loop;
end $do$;

-- The six recipient routines: each adds, sent now, the persons a flag names to a
-- comment, every person once. "Hovudredaktør" is an active person in no editorial group.
do $do$
declare
  def record;
begin
  for def in
    select * from (values
      ('kommentar_send_til_redaktor', $q$
        select r.person_id from zyl_leks_brimlex.artikkel_kommentar k
          join zyl_leks_brimlex.artikkel a on a.artikkel_id = k.artikkel_id
          join zyl_leks_brimlex.artikkel_redaktor r on r.redaktor_id = a.redaktor_id
         where k.kommentar_id = $1$q$),
      ('kommentar_send_til_min_grp', $q$
        select g.person_id from zyl_leks_brimlex.artikkel_kommentar k
          join zyl_leks_brimlex.person_redaksjonsgruppe mg on mg.person_id = k.person_id
          join zyl_leks_brimlex.person_redaksjonsgruppe g on g.gruppe_id = mg.gruppe_id
         where k.kommentar_id = $1$q$),
      ('kommentar_send_til_min_grpleir', $q$
        select rg.leiar from zyl_leks_brimlex.artikkel_kommentar k
          join zyl_leks_brimlex.person_redaksjonsgruppe mg on mg.person_id = k.person_id
          join zyl_leks_brimlex.redaksjonsgruppe rg on rg.gruppe_id = mg.gruppe_id
         where k.kommentar_id = $1 and rg.leiar is not null$q$),
      ('kommentar_send_til_red_grp', $q$
        select g.person_id from zyl_leks_brimlex.artikkel_kommentar k
          join zyl_leks_brimlex.artikkel a on a.artikkel_id = k.artikkel_id
          join zyl_leks_brimlex.artikkel_redaktor r on r.redaktor_id = a.redaktor_id
          join zyl_leks_brimlex.person_redaksjonsgruppe rg on rg.person_id = r.person_id
          join zyl_leks_brimlex.person_redaksjonsgruppe g on g.gruppe_id = rg.gruppe_id
         where k.kommentar_id = $1$q$),
      ('kommentar_send_til_red_grpleir', $q$
        select gr.leiar from zyl_leks_brimlex.artikkel_kommentar k
          join zyl_leks_brimlex.artikkel a on a.artikkel_id = k.artikkel_id
          join zyl_leks_brimlex.artikkel_redaktor r on r.redaktor_id = a.redaktor_id
          join zyl_leks_brimlex.person_redaksjonsgruppe rg on rg.person_id = r.person_id
          join zyl_leks_brimlex.redaksjonsgruppe gr on gr.gruppe_id = rg.gruppe_id
         where k.kommentar_id = $1 and gr.leiar is not null$q$),
      ('kommentar_send_til_h_redaktor', $q$
        select p.person_id from zyl_leks_brimlex.person p
         where p.aktiv = 1 and $1 is not null
           and not exists (select 1 from zyl_leks_brimlex.person_redaksjonsgruppe g
                            where g.person_id = p.person_id)$q$)) v(namn, mottakarar)
  loop
    if not exists (select 1 from pg_catalog.pg_proc p
                    where p.pronamespace = 'rediger'::regnamespace and p.proname = def.namn) then
      execute pg_catalog.format($f$
create function rediger.%1$I(kommentar_id bigint) returns void
language sql security definer
set search_path = pg_catalog, zyl_leks_brimlex, zyl_metadata, pg_temp as $b$
  insert into zyl_leks_brimlex.artikkel_kommentar_dist (kommentar_id, person_id, distribusjonsdato)
  select distinct $1, m.person_id, localtimestamp(0) from (%2$s) m(person_id)
  on conflict (kommentar_id, person_id) do nothing
$b$;
revoke execute on function rediger.%1$I(bigint) from public;
grant execute on function rediger.%1$I(bigint) to zylr_brimlex;
$f$, def.namn, def.mottakarar);
    end if;
  end loop;
end $do$;
