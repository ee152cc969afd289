-- Sorters: an article's working lists of referenced objects with text columns. The
-- routines and the writing triggers of the views refuse every change of a sorter whose
-- article the caller may not change (the client's read-only state can be stale); the
-- base tables carry no such check, so a cascade from a routine that has checked passes.
-- Nothing here commits.

-- What the tables lack. Their column types stay as the views over them were built on;
-- the rules the types would give are checks.
alter table zyl_leks_brimlex.sorterar alter column sorterar_id set default pg_catalog.nextval('zyl_leks_brimlex.seq_sorterar_id');
alter table zyl_leks_brimlex.sorterar_kolonner
  alter column kolonne_id set default pg_catalog.nextval('zyl_leks_brimlex.seq_sorterar_kolonne_id');
update zyl_leks_brimlex.sorterar_kolonner set kolonne_namn = 'Kolonne' where kolonne_namn is null;
alter table zyl_leks_brimlex.sorterar_kolonner alter column kolonne_namn set not null;
delete from zyl_leks_brimlex.sorterar_tekst where tekst is null;
alter table zyl_leks_brimlex.sorterar_tekst alter column tekst set not null;
do $$
begin
  if not exists (select 1 from pg_catalog.pg_constraint where conname = 'sorterar_namn_ikkje_tomt') then
    alter table zyl_leks_brimlex.sorterar
      add constraint sorterar_namn_ikkje_tomt check (pg_catalog.btrim(sorterar_namn) <> '');
  end if;
  if not exists (select 1 from pg_catalog.pg_constraint where conname = 'sorterar_kolonne_hurtigtast_eitt_teikn') then
    alter table zyl_leks_brimlex.sorterar_kolonner
      add constraint sorterar_kolonne_hurtigtast_eitt_teikn check (pg_catalog.char_length(hurtigtast) <= 1);
  end if;
  if not exists (select 1 from pg_catalog.pg_constraint where conname = 'sorterar_data_ref_objekt_heiltal') then
    alter table zyl_leks_brimlex.sorterar_data
      add constraint sorterar_data_ref_objekt_heiltal check (ref_objekt ~ '^-?[0-9]+$');
  end if;
  if not exists (select 1 from pg_catalog.pg_constraint where conname = 'sorterar_tekst_lengd') then
    alter table zyl_leks_brimlex.sorterar_tekst
      add constraint sorterar_tekst_lengd check (pg_catalog.char_length(tekst) <= 200);
  end if;
end $$;

-- A text joins a column and a row of the same sorter.
create or replace function zyl_leks_brimlex.sorterar_tekst_same_sorterar() returns trigger
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  if (select k.sorterar_id from zyl_leks_brimlex.sorterar_kolonner k where k.kolonne_id = new.kolonne_id)
     is distinct from
     (select d.sorterar_id from zyl_leks_brimlex.sorterar_data d where d.ref_id = new.ref_id) then
    raise exception 'Kolonne % og rad % høyrer ikkje til same sorterar', new.kolonne_id, new.ref_id;
  end if;
  return new;
end $$;
revoke execute on function zyl_leks_brimlex.sorterar_tekst_same_sorterar() from public;
create or replace trigger same_sorterar before insert or update on zyl_leks_brimlex.sorterar_tekst
  for each row execute function zyl_leks_brimlex.sorterar_tekst_same_sorterar();

-- The article of a sorter the caller may change; a missing sorter or an article the
-- caller may not change raises.
create or replace function rediger.sorterar_artikkel(sorterar_id bigint) returns bigint
language plpgsql stable security definer
set search_path = pg_catalog, pg_temp as $$
declare
  artikkel bigint;
begin
  select s.artikkel_id into artikkel from zyl_leks_brimlex.sorterar s where s.sorterar_id = sorterar_artikkel.sorterar_id;
  if artikkel is null then
    raise exception 'Finn ikkje sorteraren %', coalesce(sorterar_artikkel.sorterar_id::text, '(ingen)');
  end if;
  if rediger.kan_endre_artikkel(artikkel) <> 1 then
    raise exception 'Du kan ikkje endre denne artikkelen' using errcode = '42501';
  end if;
  return artikkel;
end $$;

-- The sorter of a column, checked as above.
create or replace function rediger.sorterar_av_kolonne(kolonne_id bigint) returns bigint
language plpgsql stable security definer
set search_path = pg_catalog, pg_temp as $$
declare
  sorterar bigint;
begin
  select k.sorterar_id into sorterar from zyl_leks_brimlex.sorterar_kolonner k
   where k.kolonne_id = sorterar_av_kolonne.kolonne_id;
  if sorterar is null then
    raise exception 'Finn ikkje sorterarkolonnen %', coalesce(sorterar_av_kolonne.kolonne_id::text, '(ingen)');
  end if;
  perform rediger.sorterar_artikkel(sorterar);
  return sorterar;
end $$;

-- A name of a sorter or a column: not empty.
create or replace function rediger.sorterar_gyldig_namn(namn text) returns text
language plpgsql immutable
set search_path = pg_catalog, pg_temp as $$
begin
  if pg_catalog.btrim(coalesce(namn, '')) = '' then
    raise exception 'Namnet kan ikkje vere tomt';
  end if;
  return namn;
end $$;

-- The writes through the views: only on sorters the caller may change. The triggers are
-- named to fire before the views' writing trigger "skriv".
create or replace function zyl_leks_brimlex.sorterar_data_kan_endre() returns trigger
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  if tg_op <> 'DELETE' then
    perform rediger.sorterar_artikkel(new.sorterar_id);
  end if;
  if tg_op <> 'INSERT' then
    perform rediger.sorterar_artikkel(old.sorterar_id);
  end if;
  if tg_op = 'DELETE' then
    return old;
  end if;
  return new;
end $$;
create or replace function zyl_leks_brimlex.sorterar_tekst_kan_endre() returns trigger
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  if tg_op <> 'DELETE' then
    perform rediger.sorterar_artikkel(
      (select d.sorterar_id from zyl_leks_brimlex.sorterar_data d where d.ref_id = new.ref_id));
    perform rediger.sorterar_av_kolonne(new.kolonne_id);
  end if;
  if tg_op <> 'INSERT' then
    perform rediger.sorterar_artikkel(
      (select d.sorterar_id from zyl_leks_brimlex.sorterar_data d where d.ref_id = old.ref_id));
  end if;
  if tg_op = 'DELETE' then
    return old;
  end if;
  return new;
end $$;
revoke execute on function zyl_leks_brimlex.sorterar_data_kan_endre(), zyl_leks_brimlex.sorterar_tekst_kan_endre()
  from public;
create or replace trigger kan_endre instead of insert or update or delete on zyl_leks_brimlex.v_sorterar_data
  for each row execute function zyl_leks_brimlex.sorterar_data_kan_endre();
create or replace trigger kan_endre instead of insert or update or delete on zyl_leks_brimlex.v_sorterar_tekst
  for each row execute function zyl_leks_brimlex.sorterar_tekst_kan_endre();
create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.v_sorterar_tekst
  for each row execute function zyl_leks_brimlex.skriv_basis('sorterar_tekst');

-- A new sorter of the article, without columns; returns its id.
create or replace function rediger.sorterar_ny(artikkel_id bigint, namn text) returns bigint
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  ny_id bigint;
begin
  if rediger.kan_endre_artikkel(sorterar_ny.artikkel_id) <> 1 then
    raise exception 'Du kan ikkje endre denne artikkelen';
  end if;
  insert into zyl_leks_brimlex.sorterar (artikkel_id, sorterar_namn)
  values (sorterar_ny.artikkel_id, rediger.sorterar_gyldig_namn(sorterar_ny.namn))
  returning sorterar.sorterar_id into ny_id;
  return ny_id;
end $$;

-- Adds the meta-dictionary articles linked to the sorter's article (table 1100) and the
-- dictionary articles linked to those (table 1000), leaving out objects already there and
-- the sorter's own article.
create or replace function rediger.sorterar_fyll_data(sorterar_id bigint) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  artikkel bigint := rediger.sorterar_artikkel(sorterar_fyll_data.sorterar_id);
begin
  insert into zyl_leks_brimlex.sorterar_data (ref_id, sorterar_id, ref_tabell_id, ref_objekt)
  select pg_catalog.nextval('zyl_leks_brimlex.seq_sorterar_data_ref_id'), sorterar_fyll_data.sorterar_id, o.tabell, o.objekt
    from (select distinct 1100 as tabell, m.mo_artikkel_id::text as objekt, m.mo_artikkel_id as nr
            from zyl_leks_brimlex.artikkel_metaordboka m
           where m.artikkel_id = artikkel
          union
          select distinct 1000, a.artikkel_id::text, a.artikkel_id
            from zyl_leks_brimlex.artikkel_metaordboka m
            join zyl_leks_brimlex.artikkel_metaordboka a on a.mo_artikkel_id = m.mo_artikkel_id
           where m.artikkel_id = artikkel and a.artikkel_id <> artikkel) o
   where not exists (select 1 from zyl_leks_brimlex.sorterar_data d
                      where d.sorterar_id = sorterar_fyll_data.sorterar_id
                        and d.ref_tabell_id = o.tabell and d.ref_objekt = o.objekt)
   order by o.tabell desc, o.nr;
end $$;

create or replace function rediger.sorterar_namn(sorterar_id bigint, namn text) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  perform rediger.sorterar_artikkel(sorterar_namn.sorterar_id);
  update zyl_leks_brimlex.sorterar s set sorterar_namn = rediger.sorterar_gyldig_namn(sorterar_namn.namn)
   where s.sorterar_id = sorterar_namn.sorterar_id;
end $$;

-- Moves the sorter to another article; the caller must be able to change both.
create or replace function rediger.sorterar_flytt_til_artikkel(sorterar_id bigint, artikkel_id bigint) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  perform rediger.sorterar_artikkel(sorterar_flytt_til_artikkel.sorterar_id);
  if rediger.kan_endre_artikkel(sorterar_flytt_til_artikkel.artikkel_id) <> 1 then
    raise exception 'Du kan ikkje endre denne artikkelen';
  end if;
  update zyl_leks_brimlex.sorterar s set artikkel_id = sorterar_flytt_til_artikkel.artikkel_id
   where s.sorterar_id = sorterar_flytt_til_artikkel.sorterar_id;
end $$;

-- Deletes the sorter with its columns, rows and texts.
create or replace function rediger.sorterar_slett(sorterar_id bigint) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  perform rediger.sorterar_artikkel(sorterar_slett.sorterar_id);
  delete from zyl_leks_brimlex.sorterar s where s.sorterar_id = sorterar_slett.sorterar_id;
end $$;

-- Numbers the sorter's columns 1..n in their order.
create or replace function rediger.sorterar_nummerer_kolonner(sorterar_id bigint) returns void
language sql security definer
set search_path = pg_catalog, pg_temp as $$
  update zyl_leks_brimlex.sorterar_kolonner k set posisjon = n.nr
    from (select c.kolonne_id, pg_catalog.row_number() over (order by c.posisjon, c.kolonne_id) as nr
            from zyl_leks_brimlex.sorterar_kolonner c
           where c.sorterar_id = sorterar_nummerer_kolonner.sorterar_id) n
   where k.kolonne_id = n.kolonne_id and k.posisjon is distinct from n.nr
$$;

-- A new column "Ny kolonne", last; returns its id.
create or replace function rediger.sorterar_ny_kolonne(sorterar_id bigint) returns bigint
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  ny_id bigint;
begin
  perform rediger.sorterar_artikkel(sorterar_ny_kolonne.sorterar_id);
  insert into zyl_leks_brimlex.sorterar_kolonner (sorterar_id, posisjon, kolonne_namn)
  select sorterar_ny_kolonne.sorterar_id, coalesce(pg_catalog.max(k.posisjon), 0) + 1, 'Ny kolonne'
    from zyl_leks_brimlex.sorterar_kolonner k where k.sorterar_id = sorterar_ny_kolonne.sorterar_id
  returning kolonne_id into ny_id;
  return ny_id;
end $$;

-- Deletes the column with its texts; the others are numbered 1..n again.
create or replace function rediger.sorterar_slett_kolonne(kolonne_id bigint) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  sorterar bigint := rediger.sorterar_av_kolonne(sorterar_slett_kolonne.kolonne_id);
begin
  delete from zyl_leks_brimlex.sorterar_kolonner k where k.kolonne_id = sorterar_slett_kolonne.kolonne_id;
  perform rediger.sorterar_nummerer_kolonner(sorterar);
end $$;

create or replace function rediger.sorterar_kolonne_namn(kolonne_id bigint, namn text) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  perform rediger.sorterar_av_kolonne(sorterar_kolonne_namn.kolonne_id);
  update zyl_leks_brimlex.sorterar_kolonner k set kolonne_namn = rediger.sorterar_gyldig_namn(sorterar_kolonne_namn.namn)
   where k.kolonne_id = sorterar_kolonne_namn.kolonne_id;
end $$;

-- Moves the column in front of the column that stood at posisjon (1-based) before the
-- move: last when posisjon lies beyond the end, nowhere new when that column is itself;
-- then the columns are numbered 1..n again.
create or replace function rediger.sorterar_kolonne_posisjon(kolonne_id bigint, posisjon bigint) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  sorterar bigint := rediger.sorterar_av_kolonne(sorterar_kolonne_posisjon.kolonne_id);
  rekkje bigint[];
  framfor bigint;
  ny bigint[] := '{}';
  k bigint;
begin
  select pg_catalog.array_agg(c.kolonne_id order by c.posisjon, c.kolonne_id) into rekkje
    from zyl_leks_brimlex.sorterar_kolonner c where c.sorterar_id = sorterar;
  if sorterar_kolonne_posisjon.posisjon >= 1 then
    framfor := rekkje[sorterar_kolonne_posisjon.posisjon];
  else
    framfor := rekkje[1];
  end if;
  if framfor = sorterar_kolonne_posisjon.kolonne_id then
    perform rediger.sorterar_nummerer_kolonner(sorterar);
    return;
  end if;
  foreach k in array rekkje loop
    if k = framfor then
      ny := ny || sorterar_kolonne_posisjon.kolonne_id;
    end if;
    if k <> sorterar_kolonne_posisjon.kolonne_id then
      ny := ny || k;
    end if;
  end loop;
  if framfor is null then
    ny := ny || sorterar_kolonne_posisjon.kolonne_id;
  end if;
  update zyl_leks_brimlex.sorterar_kolonner c set posisjon = n.nr
    from pg_catalog.unnest(ny) with ordinality as n(id, nr)
   where c.kolonne_id = n.id;
end $$;

-- A new sorter of the same article with copies of all columns and of the listed rows
-- with their texts (new ids); returns its id.
create or replace function rediger.sorterar_kopier_til_ny(namn text, sorterar_id bigint, referansar bigint[])
returns bigint
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  artikkel bigint := rediger.sorterar_artikkel(sorterar_kopier_til_ny.sorterar_id);
  ny_id bigint;
  -- Old ids and their copies, side by side (read back with the FROM clause's
  -- several-array unnest, which takes no schema name).
  kolonnar_fra bigint[];
  kolonnar_til bigint[];
  rader_fra bigint[];
  rader_til bigint[];
begin
  insert into zyl_leks_brimlex.sorterar (artikkel_id, sorterar_namn)
  values (artikkel, rediger.sorterar_gyldig_namn(sorterar_kopier_til_ny.namn))
  returning sorterar.sorterar_id into ny_id;
  select pg_catalog.array_agg(k.kolonne_id order by k.kolonne_id),
         pg_catalog.array_agg(pg_catalog.nextval('zyl_leks_brimlex.seq_sorterar_kolonne_id') order by k.kolonne_id)
    into kolonnar_fra, kolonnar_til
    from zyl_leks_brimlex.sorterar_kolonner k where k.sorterar_id = sorterar_kopier_til_ny.sorterar_id;
  select pg_catalog.array_agg(d.ref_id order by d.ref_id),
         pg_catalog.array_agg(pg_catalog.nextval('zyl_leks_brimlex.seq_sorterar_data_ref_id') order by d.ref_id)
    into rader_fra, rader_til
    from zyl_leks_brimlex.sorterar_data d
   where d.sorterar_id = sorterar_kopier_til_ny.sorterar_id and d.ref_id = any (sorterar_kopier_til_ny.referansar);
  insert into zyl_leks_brimlex.sorterar_kolonner (kolonne_id, sorterar_id, posisjon, kolonne_namn, hurtigtast)
  select m.til, ny_id, k.posisjon, k.kolonne_namn, k.hurtigtast
    from unnest(kolonnar_fra, kolonnar_til) m(fra, til)
    join zyl_leks_brimlex.sorterar_kolonner k on k.kolonne_id = m.fra;
  insert into zyl_leks_brimlex.sorterar_data (ref_id, sorterar_id, ref_tabell_id, ref_objekt)
  select m.til, ny_id, d.ref_tabell_id, d.ref_objekt
    from unnest(rader_fra, rader_til) m(fra, til)
    join zyl_leks_brimlex.sorterar_data d on d.ref_id = m.fra;
  insert into zyl_leks_brimlex.sorterar_tekst (kolonne_id, ref_id, tekst)
  select mk.til, mr.til, t.tekst
    from zyl_leks_brimlex.sorterar_tekst t
    join unnest(kolonnar_fra, kolonnar_til) mk(fra, til) on mk.fra = t.kolonne_id
    join unnest(rader_fra, rader_til) mr(fra, til) on mr.fra = t.ref_id;
  return ny_id;
end $$;

-- Deletes the listed rows of the sorter with their texts.
create or replace function rediger.sorterar_slett_rader(sorterar_id bigint, referansar bigint[]) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  perform rediger.sorterar_artikkel(sorterar_slett_rader.sorterar_id);
  delete from zyl_leks_brimlex.sorterar_data d
   where d.sorterar_id = sorterar_slett_rader.sorterar_id and d.ref_id = any (sorterar_slett_rader.referansar);
end $$;

revoke execute on function rediger.sorterar_artikkel(bigint), rediger.sorterar_av_kolonne(bigint),
  rediger.sorterar_gyldig_namn(text), rediger.sorterar_nummerer_kolonner(bigint) from public;
revoke execute on function rediger.sorterar_ny(bigint, text), rediger.sorterar_fyll_data(bigint),
  rediger.sorterar_namn(bigint, text), rediger.sorterar_flytt_til_artikkel(bigint, bigint),
  rediger.sorterar_slett(bigint), rediger.sorterar_ny_kolonne(bigint), rediger.sorterar_slett_kolonne(bigint),
  rediger.sorterar_kolonne_namn(bigint, text), rediger.sorterar_kolonne_posisjon(bigint, bigint),
  rediger.sorterar_kopier_til_ny(text, bigint, bigint[]), rediger.sorterar_slett_rader(bigint, bigint[]) from public;
grant execute on function rediger.sorterar_ny(bigint, text), rediger.sorterar_fyll_data(bigint),
  rediger.sorterar_namn(bigint, text), rediger.sorterar_flytt_til_artikkel(bigint, bigint),
  rediger.sorterar_slett(bigint), rediger.sorterar_ny_kolonne(bigint), rediger.sorterar_slett_kolonne(bigint),
  rediger.sorterar_kolonne_namn(bigint, text), rediger.sorterar_kolonne_posisjon(bigint, bigint),
  rediger.sorterar_kopier_til_ny(text, bigint, bigint[]), rediger.sorterar_slett_rader(bigint, bigint[])
  to zylr_brimlex;
grant insert, update, delete on zyl_leks_brimlex.v_sorterar_data, zyl_leks_brimlex.v_sorterar_tekst to zylr_brimlex;
grant usage, select on sequence zyl_leks_brimlex.seq_sorterar_data_ref_id to zylr_brimlex;
