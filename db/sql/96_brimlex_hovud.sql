-- The article header: status and editor changes, logs, dimensioning figures, the order
-- numbers of an article's parts and comments with their recipients (the whole article as
-- XML is in 99_brimlex_hakeparentes.sql). Nothing here commits: the editor's transaction does.

-- Chief editors may change any article's status and editor, and get comments sent to them.
alter table zyl_leks_brimlex.person add column if not exists hovudredaktor integer not null default 0;

-- The caller's person, or a readable refusal.
create or replace function rediger.brukar_person_krevd() returns varchar
language plpgsql stable security definer
set search_path = pg_catalog, pg_temp as $$
declare
  person varchar := rediger.brukar_person();
begin
  if person is null then
    raise exception 'Du er ikkje registrert som person';
  end if;
  return person;
end $$;

-- Refuses a caller who is neither the article's responsible editor nor a chief editor.
create or replace function rediger.krev_ansvar(artikkel_id bigint, melding text) returns void
language plpgsql stable security definer
set search_path = pg_catalog, pg_temp as $$
declare
  person varchar := rediger.brukar_person_krevd();
begin
  if not exists (select 1 from zyl_leks_brimlex.artikkel a
                   join zyl_leks_brimlex.artikkel_redaktor r on r.redaktor_id = a.redaktor_id
                  where a.artikkel_id = krev_ansvar.artikkel_id and r.person_id = person)
     and not exists (select 1 from zyl_leks_brimlex.person p
                      where p.person_id = person and p.hovudredaktor = 1 and p.aktiv = 1) then
    raise exception '%', melding;
  end if;
end $$;

-- Refuses an article the caller may not change now; else marks the caller as working in
-- it (rediger.merk_arbeid).
create or replace function rediger.krev_endreleg(artikkel_id bigint) returns void
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp as $$
begin
  if rediger.kan_endre_artikkel(krev_endreleg.artikkel_id) <> 1 then
    raise exception 'Du kan ikkje endre artikkel %', krev_endreleg.artikkel_id using errcode = '42501';
  end if;
  perform rediger.merk_arbeid(krev_endreleg.artikkel_id);
end $$;

-- Status, editor and the computed figures lock the article row first, as the header's
-- edit does, waiting at most the session's lock_timeout: a header saved meanwhile then
-- never writes an older value back over theirs.
create or replace function rediger.sett_status(artikkel_id bigint, status text) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  person varchar := rediger.brukar_person_krevd();
  gjeldande varchar;
  ny_status bigint;
begin
  perform rediger.laas_artikkelrad(sett_status.artikkel_id, true, rediger.laas_frist());
  select sh.status into gjeldande
    from zyl_leks_brimlex.artikkel a
    join zyl_leks_brimlex.status_historie sh on sh.status_id = a.status_id
   where a.artikkel_id = sett_status.artikkel_id;
  if not found then
    raise exception 'Ukjend artikkel: %', sett_status.artikkel_id;
  end if;
  perform rediger.krev_ansvar(sett_status.artikkel_id, 'Du kan ikkje endre status på denne artikkelen');
  if not exists (select 1 from zyl_leks_brimlex.status_overgang o
                  where o.fra_status = gjeldande and o.til_status = sett_status.status) then
    raise exception 'Ulovleg statusovergang frå % til %', gjeldande, sett_status.status;
  end if;
  ny_status := pg_catalog.nextval('zyl_leks_brimlex.seq_status_id');
  insert into zyl_leks_brimlex.status_historie (status_id, artikkel_id, status, person_id, dato)
  values (ny_status, sett_status.artikkel_id, sett_status.status, person, localtimestamp(0));
  update zyl_leks_brimlex.artikkel a set status_id = ny_status where a.artikkel_id = sett_status.artikkel_id;
end $$;

create or replace function rediger.sett_redaktor(artikkel_id bigint, redaktor text) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  ny_redaktor bigint;
begin
  perform rediger.laas_artikkelrad(sett_redaktor.artikkel_id, true, rediger.laas_frist());
  if not exists (select 1 from zyl_leks_brimlex.artikkel a where a.artikkel_id = sett_redaktor.artikkel_id) then
    raise exception 'Ukjend artikkel: %', sett_redaktor.artikkel_id;
  end if;
  perform rediger.krev_ansvar(
    sett_redaktor.artikkel_id,
    pg_catalog.format('Du kan ikkje endre redaktør på denne artikkelen (redaktøren er %s)',
                      coalesce((select r.person_id from zyl_leks_brimlex.artikkel a
                                  join zyl_leks_brimlex.artikkel_redaktor r on r.redaktor_id = a.redaktor_id
                                 where a.artikkel_id = sett_redaktor.artikkel_id), '-')));
  if not exists (select 1 from zyl_leks_brimlex.person p
                   join zyl_leks_brimlex.person_redaksjonsgruppe g on g.person_id = p.person_id
                  where p.person_id = sett_redaktor.redaktor and p.aktiv = 1) then
    raise exception 'Ukjend eller uaktiv redaktør: %', sett_redaktor.redaktor;
  end if;
  update zyl_leks_brimlex.artikkel_redaktor r set til_dato = localtimestamp(0)
    from zyl_leks_brimlex.artikkel a
   where a.artikkel_id = sett_redaktor.artikkel_id and r.redaktor_id = a.redaktor_id;
  ny_redaktor := pg_catalog.nextval('zyl_leks_brimlex.seq_redaktor_id');
  insert into zyl_leks_brimlex.artikkel_redaktor (redaktor_id, artikkel_id, person_id, fra_dato)
  values (ny_redaktor, sett_redaktor.artikkel_id, sett_redaktor.redaktor, localtimestamp(0));
  update zyl_leks_brimlex.artikkel a set redaktor_id = ny_redaktor where a.artikkel_id = sett_redaktor.artikkel_id;
end $$;

-- An escape function an earlier build of this file made (xml.verdi does the work).
drop function if exists xml.attributt(text);

-- A stand-in for the sense-block part that instances set up before it existed may hold.
drop function if exists xml.definisjonsdel2xml(bigint, integer);

create or replace function rediger.generer_logg(artikkel_id bigint) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  perform rediger.krev_endreleg(generer_logg.artikkel_id);
  insert into zyl_leks_brimlex.artikkel_logg (logg_id, status_id, person_id, dato, data)
  select pg_catalog.nextval('zyl_leks_brimlex.seq_artikkel_logg_id'), a.status_id, rediger.brukar_person(),
         localtimestamp(0), xml.artikkel2xml(a.artikkel_id)
    from zyl_leks_brimlex.artikkel a where a.artikkel_id = generer_logg.artikkel_id;
end $$;

create or replace function rediger.berekn_ramme(artikkel_id bigint) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  perform rediger.laas_artikkelrad(berekn_ramme.artikkel_id, true, rediger.laas_frist());
  perform rediger.krev_endreleg(berekn_ramme.artikkel_id);
  update zyl_leks_brimlex.artikkel a
     set dim_ramme_auto = (select pg_catalog.count(*) from zyl_leks_brimlex.definisjonsdel d
                            where d.artikkel_id = a.artikkel_id and d.forelder_definisjon is not null)
   where a.artikkel_id = berekn_ramme.artikkel_id;
end $$;

create or replace function rediger.berekn_storleik(artikkel_id bigint) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  perform rediger.laas_artikkelrad(berekn_storleik.artikkel_id, true, rediger.laas_frist());
  perform rediger.krev_endreleg(berekn_storleik.artikkel_id);
  update zyl_leks_brimlex.artikkel a set dim_storleik_auto = pg_catalog.length(xml.artikkel2xml(a.artikkel_id))
   where a.artikkel_id = berekn_storleik.artikkel_id;
end $$;

-- Headword links count from 1, sense blocks and their texts from 0, without gaps.
create or replace function rediger.normaliser_artikkel(artikkel_id bigint) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  perform rediger.krev_endreleg(normaliser_artikkel.artikkel_id);
  update zyl_leks_brimlex.artikkel_lemma al set rekkefolge = n.nr
    from (select x.lemma_id, pg_catalog.row_number() over (order by x.rekkefolge, x.lemma_id) as nr
            from zyl_leks_brimlex.artikkel_lemma x where x.artikkel_id = normaliser_artikkel.artikkel_id) n
   where al.artikkel_id = normaliser_artikkel.artikkel_id and al.lemma_id = n.lemma_id and al.rekkefolge <> n.nr;
  update zyl_leks_brimlex.definisjonsdel d set rekkefolge = n.nr
    from (select x.definisjon_id,
                 pg_catalog.row_number() over (partition by x.forelder_definisjon
                                               order by x.rekkefolge, x.definisjon_id) - 1 as nr
            from zyl_leks_brimlex.definisjonsdel x
           where x.artikkel_id = normaliser_artikkel.artikkel_id and x.forelder_definisjon is not null) n
   where d.definisjon_id = n.definisjon_id and d.rekkefolge <> n.nr;
  update zyl_leks_brimlex.tyding t set rekkefolge = n.nr
    from (select x.tyding_id,
                 pg_catalog.row_number() over (partition by x.definisjon_id order by x.rekkefolge, x.tyding_id) - 1 as nr
            from zyl_leks_brimlex.tyding x
            join zyl_leks_brimlex.definisjonsdel d on d.definisjon_id = x.definisjon_id
           where d.artikkel_id = normaliser_artikkel.artikkel_id) n
   where t.tyding_id = n.tyding_id and t.rekkefolge <> n.nr;
end $$;

-- A comment's author and dates come from the server.
create or replace function zyl_leks_brimlex.fyll_kommentar() returns trigger
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  if tg_op = 'INSERT' then
    new.person_id := rediger.brukar_person_krevd();
    new.oppretta_dato := localtimestamp(0);
  else
    new.person_id := old.person_id;
    new.oppretta_dato := old.oppretta_dato;
  end if;
  new.endra_dato := localtimestamp(0);
  return new;
end $$;
revoke execute on function zyl_leks_brimlex.fyll_kommentar() from public;
create or replace trigger fyll before insert or update on zyl_leks_brimlex.artikkel_kommentar
  for each row execute function zyl_leks_brimlex.fyll_kommentar();

-- Adds the persons missing among the comment's recipients and marks every unsent,
-- unacknowledged row of theirs sent.
create or replace function rediger.kommentar_send_til(kommentar_id bigint, personar varchar[]) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  if not exists (select 1 from zyl_leks_brimlex.artikkel_kommentar k where k.kommentar_id = kommentar_send_til.kommentar_id) then
    raise exception 'Ukjend kommentar: %', kommentar_send_til.kommentar_id;
  end if;
  insert into zyl_leks_brimlex.artikkel_kommentar_dist (kommentar_id, person_id)
  select distinct kommentar_send_til.kommentar_id, p.person_id
    from zyl_leks_brimlex.person p
   where p.person_id = any (personar) and p.aktiv = 1
  on conflict do nothing;
  update zyl_leks_brimlex.artikkel_kommentar_dist d set distribusjonsdato = localtimestamp(0)
   where d.kommentar_id = kommentar_send_til.kommentar_id and d.person_id = any (personar)
     and d.distribusjonsdato is null and d.kvitteringsdato is null;
end $$;

-- The comment's article's responsible editor.
create or replace function rediger.kommentar_redaktor(kommentar_id bigint) returns varchar
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select r.person_id from zyl_leks_brimlex.artikkel_kommentar k
    join zyl_leks_brimlex.artikkel a on a.artikkel_id = k.artikkel_id
    join zyl_leks_brimlex.artikkel_redaktor r on r.redaktor_id = a.redaktor_id
   where k.kommentar_id = kommentar_redaktor.kommentar_id
$$;

-- The members (leiarar 0) or leaders (1) of the groups the person belongs to.
create or replace function rediger.gruppe_av(person varchar, leiarar integer) returns varchar[]
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select coalesce(pg_catalog.array_agg(distinct case when leiarar = 1 then g.leiar else m.person_id end)
                    filter (where case when leiarar = 1 then g.leiar else m.person_id end is not null),
                  '{}')
    from zyl_leks_brimlex.person_redaksjonsgruppe eigen
    join zyl_leks_brimlex.redaksjonsgruppe g on g.gruppe_id = eigen.gruppe_id
    join zyl_leks_brimlex.person_redaksjonsgruppe m on m.gruppe_id = g.gruppe_id
   where eigen.person_id = gruppe_av.person
$$;

create or replace function rediger.kommentar_send_til_redaktor(kommentar_id bigint) returns void
language sql security definer
set search_path = pg_catalog, pg_temp as $$
  select rediger.kommentar_send_til(kommentar_id, array[rediger.kommentar_redaktor(kommentar_id)])
$$;

create or replace function rediger.kommentar_send_til_min_grpleir(kommentar_id bigint) returns void
language sql security definer
set search_path = pg_catalog, pg_temp as $$
  select rediger.kommentar_send_til(kommentar_id, rediger.gruppe_av(rediger.brukar_person_krevd(), 1))
$$;

create or replace function rediger.kommentar_send_til_red_grp(kommentar_id bigint) returns void
language sql security definer
set search_path = pg_catalog, pg_temp as $$
  select rediger.kommentar_send_til(kommentar_id, rediger.gruppe_av(rediger.kommentar_redaktor(kommentar_id), 0))
$$;

create or replace function rediger.kommentar_send_til_h_redaktor(kommentar_id bigint) returns void
language sql security definer
set search_path = pg_catalog, pg_temp as $$
  select rediger.kommentar_send_til(
    kommentar_id,
    (select coalesce(pg_catalog.array_agg(p.person_id), '{}') from zyl_leks_brimlex.person p where p.hovudredaktor = 1))
$$;

create or replace function rediger.kommentar_send_til_red_grpleir(kommentar_id bigint) returns void
language sql security definer
set search_path = pg_catalog, pg_temp as $$
  select rediger.kommentar_send_til(kommentar_id, rediger.gruppe_av(rediger.kommentar_redaktor(kommentar_id), 1))
$$;

create or replace function rediger.kommentar_send_til_min_grp(kommentar_id bigint) returns void
language sql security definer
set search_path = pg_catalog, pg_temp as $$
  select rediger.kommentar_send_til(kommentar_id, rediger.gruppe_av(rediger.brukar_person_krevd(), 0))
$$;

revoke execute on function rediger.brukar_person_krevd(), rediger.krev_ansvar(bigint, text),
  rediger.krev_endreleg(bigint), rediger.sett_status(bigint, text), rediger.sett_redaktor(bigint, text),
  rediger.generer_logg(bigint), rediger.berekn_ramme(bigint),
  rediger.berekn_storleik(bigint), rediger.normaliser_artikkel(bigint),
  rediger.kommentar_send_til(bigint, varchar[]), rediger.kommentar_redaktor(bigint),
  rediger.gruppe_av(varchar, integer), rediger.kommentar_send_til_redaktor(bigint),
  rediger.kommentar_send_til_min_grpleir(bigint), rediger.kommentar_send_til_red_grp(bigint),
  rediger.kommentar_send_til_h_redaktor(bigint), rediger.kommentar_send_til_red_grpleir(bigint),
  rediger.kommentar_send_til_min_grp(bigint) from public;
grant execute on function rediger.sett_status(bigint, text), rediger.sett_redaktor(bigint, text),
  rediger.generer_logg(bigint), rediger.berekn_ramme(bigint),
  rediger.berekn_storleik(bigint), rediger.normaliser_artikkel(bigint),
  rediger.kommentar_send_til_redaktor(bigint), rediger.kommentar_send_til_min_grpleir(bigint),
  rediger.kommentar_send_til_red_grp(bigint), rediger.kommentar_send_til_h_redaktor(bigint),
  rediger.kommentar_send_til_red_grpleir(bigint), rediger.kommentar_send_til_min_grp(bigint) to zylr_brimlex;
