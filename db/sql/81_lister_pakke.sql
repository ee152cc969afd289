-- lister__pakke: the only way clients change the list catalogue. Routines run as their
-- owner (clients may only read the tables) and act for the logon user, session_user.
-- Rights (zyl_metadata.lister__lesbar/skrivbar, 80): a row the caller may not read is
-- answered as a missing one, so no refusal reveals it; only its owner gives a row away
-- or changes its group and mode. Nobody changes the root (0) itself.

create schema if not exists lister__pakke;
grant usage on schema lister__pakke to zyl_brukar;

create or replace function lister__pakke.brukar() returns text
language sql stable as $$ select lower(session_user::text) $$;

create or replace function lister__pakke.skrivbar(p_usr text, p_gruppe_id integer, p_modus integer)
returns boolean
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select zyl_metadata.lister__skrivbar(p_usr, p_gruppe_id, p_modus)
$$;

create or replace function lister__pakke.katalog_skrivbar(p_katalog_id integer) returns boolean
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select coalesce((select lister__pakke.skrivbar(k.usr, k.gruppe_id, k.modus)
                     from zyl_metadata.lister__katalog k
                    where k.katalog_id = p_katalog_id and k.katalog_id <> 0), false)
$$;

create or replace function lister__pakke.liste_skrivbar(p_liste_id integer) returns boolean
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select coalesce((select lister__pakke.skrivbar(l.usr, l.gruppe_id, l.modus)
                     from zyl_metadata.lister__liste l where l.liste_id = p_liste_id), false)
$$;

-- Raises unless the logon user may change the directory (or create in it).
create or replace procedure lister__pakke.krev_katalog(p_katalog_id integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  if not exists (select 1 from zyl_metadata.lister__katalog k where k.katalog_id = p_katalog_id
                    and zyl_metadata.lister__lesbar(k.usr, k.gruppe_id, k.modus)) then
    raise exception 'Katalogen % finst ikkje', p_katalog_id using errcode = 'P0002';
  end if;
  if not lister__pakke.katalog_skrivbar(p_katalog_id) then
    raise exception 'Du har ikkje skriverett til katalogen %', p_katalog_id using errcode = '42501';
  end if;
end $$;

-- Owner, group and mode are the owner's to change.
create or replace procedure lister__pakke.krev_katalog_eigar(p_katalog_id integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_katalog(p_katalog_id);
  if not exists (select 1 from zyl_metadata.lister__katalog k
                  where k.katalog_id = p_katalog_id and k.usr = lister__pakke.brukar()) then
    raise exception 'Berre eigaren kan endre eigar, gruppe og modus for katalogen %', p_katalog_id
      using errcode = '42501';
  end if;
end $$;

create or replace procedure lister__pakke.krev_liste(p_liste_id integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  if not exists (select 1 from zyl_metadata.lister__liste l where l.liste_id = p_liste_id
                    and zyl_metadata.lister__lesbar(l.usr, l.gruppe_id, l.modus)) then
    raise exception 'Lista % finst ikkje', p_liste_id using errcode = 'P0002';
  end if;
  if not lister__pakke.liste_skrivbar(p_liste_id) then
    raise exception 'Du har ikkje skriverett til lista %', p_liste_id using errcode = '42501';
  end if;
end $$;

create or replace procedure lister__pakke.krev_liste_eigar(p_liste_id integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_liste(p_liste_id);
  if not exists (select 1 from zyl_metadata.lister__liste l
                  where l.liste_id = p_liste_id and l.usr = lister__pakke.brukar()) then
    raise exception 'Berre eigaren kan endre eigar, gruppe og modus for lista %', p_liste_id
      using errcode = '42501';
  end if;
end $$;

-- A new owner must be a user of the catalogue who shares a group with the giver: nobody
-- hands his rows to a stranger.
create or replace procedure lister__pakke.krev_brukar(p_usr text)
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  if not exists (select 1 from zyl_metadata.lister__brukarar b where b.usr = lower(p_usr)) then
    raise exception 'Brukaren «%» finst ikkje i lista over brukarar', p_usr using errcode = '22023';
  end if;
  if lower(p_usr) <> lister__pakke.brukar() and not exists (
       select 1 from zyl_metadata.lister__brukar_gruppe eg
         join zyl_metadata.lister__brukar_gruppe ny on ny.gruppe_id = eg.gruppe_id
        where eg.usr = lister__pakke.brukar() and ny.usr = lower(p_usr)) then
    raise exception 'Brukaren «%» er ikkje i ei gruppe med deg', p_usr using errcode = '42501';
  end if;
end $$;

-- Names must say something.
create or replace procedure lister__pakke.krev_namn(p_namn text)
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  if coalesce(btrim(p_namn, E' \t\r\n'), '') = '' then
    raise exception 'Namnet kan ikkje vere tomt' using errcode = '22023';
  end if;
end $$;

-- Directories ---------------------------------------------------------------------------

create or replace procedure lister__pakke.katalog_ny(out p_katalog_id integer, p_namn text, p_forelder_id integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_katalog(p_forelder_id);
  insert into zyl_metadata.lister__katalog (katalog_id, forelder_id, namn, usr, gruppe_id, modus)
  select nextval('zyl_metadata.lister__seq'), k.katalog_id, coalesce(p_namn, 'Ny katalog'), lister__pakke.brukar(),
         k.gruppe_id, k.modus
    from zyl_metadata.lister__katalog k where k.katalog_id = p_forelder_id
  returning katalog_id into p_katalog_id;
end $$;

-- The delete cascades to everything below, so it needs the right to change all of it.
create or replace procedure lister__pakke.katalog_slett(p_katalog_id integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_katalog(p_katalog_id);
  if exists (
    with recursive under (katalog_id) as (
      select p_katalog_id
      union
      select k.katalog_id from under u join zyl_metadata.lister__katalog k on k.forelder_id = u.katalog_id
       where k.katalog_id <> 0
    )
    select 1 from under u join zyl_metadata.lister__katalog k on k.katalog_id = u.katalog_id
     where not zyl_metadata.lister__skrivbar(k.usr, k.gruppe_id, k.modus)
    union all
    select 1 from under u join zyl_metadata.lister__liste l on l.katalog_id = u.katalog_id
     where not zyl_metadata.lister__skrivbar(l.usr, l.gruppe_id, l.modus)
    union all
    select 1 from under u join zyl_metadata.rapporter__rapport r on r.folder_id = u.katalog_id
     where not zyl_metadata.lister__skrivbar(r.usr, r.gruppe_id, r.modus)
  ) then
    raise exception 'Katalogen % inneheld noko du ikkje har skriverett til', p_katalog_id
      using errcode = '42501';
  end if;
  delete from zyl_metadata.lister__katalog where katalog_id = p_katalog_id;
end $$;

create or replace procedure lister__pakke.katalog_namn(p_katalog_id integer, p_namn text)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_katalog(p_katalog_id);
  call lister__pakke.krev_namn(p_namn);
  update zyl_metadata.lister__katalog set namn = p_namn where katalog_id = p_katalog_id;
end $$;

create or replace procedure lister__pakke.katalog_eigar(p_katalog_id integer, p_usr text)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_katalog_eigar(p_katalog_id);
  call lister__pakke.krev_brukar(p_usr);
  update zyl_metadata.lister__katalog set usr = lower(p_usr) where katalog_id = p_katalog_id;
end $$;

create or replace procedure lister__pakke.katalog_gruppe(p_katalog_id integer, p_gruppe_id integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_katalog_eigar(p_katalog_id);
  update zyl_metadata.lister__katalog set gruppe_id = p_gruppe_id where katalog_id = p_katalog_id;
end $$;

create or replace procedure lister__pakke.katalog_modus(p_katalog_id integer, p_modus integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_katalog_eigar(p_katalog_id);
  update zyl_metadata.lister__katalog set modus = p_modus where katalog_id = p_katalog_id;
end $$;

-- A directory moved below itself would leave the root's tree and make its path endless.
-- Moves wait for each other, so two concurrent moves cannot make a cycle between them:
-- each holds the root row, which no user can lock (they may not update the table). "No
-- key" leaves the root to the key checks of rows made below it meanwhile.
create or replace procedure lister__pakke.katalog_forelder(p_katalog_id integer, p_forelder_id integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  perform from zyl_metadata.lister__katalog k where k.katalog_id = 0 for no key update;
  call lister__pakke.krev_katalog(p_katalog_id);
  call lister__pakke.krev_katalog(p_forelder_id);
  if p_katalog_id = any (string_to_array(lister__pakke.katalog_sti(p_forelder_id), '#')::integer[]) then
    raise exception 'Ein katalog kan ikkje flyttast inn i seg sjølv' using errcode = '22023';
  end if;
  update zyl_metadata.lister__katalog set forelder_id = p_forelder_id where katalog_id = p_katalog_id;
end $$;

create or replace procedure lister__pakke.katalog_type(p_katalog_id integer, p_katalogtype text)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_katalog(p_katalog_id);
  update zyl_metadata.lister__katalog set katalogtype = p_katalogtype where katalog_id = p_katalog_id;
end $$;

-- "id#parent#...#0": the directory first, the root last; empty for an unknown or
-- unreadable directory. The walk ends at a repeated id, should a cycle ever exist.
create or replace function lister__pakke.katalog_sti(p_katalog_id integer) returns text
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  with recursive sti (katalog_id, forelder_id, djupn) as (
    select k.katalog_id, k.forelder_id, 0 from zyl_metadata.lister__katalog k
     where k.katalog_id = p_katalog_id and zyl_metadata.lister__lesbar(k.usr, k.gruppe_id, k.modus)
    union all
    select k.katalog_id, k.forelder_id, s.djupn + 1
      from sti s join zyl_metadata.lister__katalog k on k.katalog_id = s.forelder_id
     where s.katalog_id <> 0
  ) cycle katalog_id set i_ring using vegen
  select string_agg(katalog_id::text, '#' order by djupn) from sti where not i_ring
$$;

-- Lists and shortcuts ---------------------------------------------------------------------

create or replace procedure lister__pakke.liste_ny(
  out p_liste_id integer, p_katalog_id integer, p_tabell_id integer, p_namn text, p_usr text,
  p_gruppe_id integer, p_modus integer, p_sporring text, p_kommentar text, p_snarvegtype text,
  p_snarveg_til_liste_id integer, p_snarveg_til_katalog_id integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  v_namn text := p_namn;
begin
  call lister__pakke.krev_katalog(p_katalog_id);
  if p_usr is not null and lower(p_usr) <> lister__pakke.brukar() then
    raise exception 'Ei ny liste kan ikkje gjevast til ein annan brukar' using errcode = '42501';
  end if;
  if v_namn is not null then
    call lister__pakke.krev_namn(v_namn);
  end if;
  -- A shortcut's target must be there for the caller, or it is missing.
  if p_snarveg_til_liste_id is not null and not exists (
       select 1 from zyl_metadata.lister__liste l where l.liste_id = p_snarveg_til_liste_id
          and zyl_metadata.lister__lesbar(l.usr, l.gruppe_id, l.modus)) then
    raise exception 'Lista % finst ikkje', p_snarveg_til_liste_id using errcode = 'P0002';
  end if;
  if p_snarveg_til_katalog_id is not null and not exists (
       select 1 from zyl_metadata.lister__katalog k where k.katalog_id = p_snarveg_til_katalog_id
          and zyl_metadata.lister__lesbar(k.usr, k.gruppe_id, k.modus)) then
    raise exception 'Katalogen % finst ikkje', p_snarveg_til_katalog_id using errcode = 'P0002';
  end if;
  if v_namn is null then
    v_namn := case p_snarvegtype
      when 'LISTE' then (select l.namn from zyl_metadata.lister__liste l where l.liste_id = p_snarveg_til_liste_id)
      when 'KATALOG' then (select k.namn from zyl_metadata.lister__katalog k where k.katalog_id = p_snarveg_til_katalog_id)
      when 'SOKJESKJEMA' then (select 'Søk i ' || coalesce(display_navn, navn)
                                 from zyl_metadata.skjema__tabell where tabell_id = p_tabell_id)
    end;
  end if;
  insert into zyl_metadata.lister__liste (liste_id, katalog_id, namn, usr, gruppe_id, modus, tabell_id, sporring,
                             kommentar, snarvegtype, snarveg_til_liste_id, snarveg_til_katalog_id)
  select nextval('zyl_metadata.lister__seq'), k.katalog_id, coalesce(v_namn, 'Ny liste'),
         lower(coalesce(p_usr, lister__pakke.brukar())), coalesce(p_gruppe_id, k.gruppe_id),
         coalesce(p_modus, k.modus),
         -- A list shortcut made without a table takes its target's, so that it reads as that list.
         case when p_tabell_id is null and p_snarvegtype = 'LISTE'
              then (select l.tabell_id from zyl_metadata.lister__liste l where l.liste_id = p_snarveg_til_liste_id)
              else p_tabell_id end,
         p_sporring, p_kommentar, p_snarvegtype,
         p_snarveg_til_liste_id, p_snarveg_til_katalog_id
    from zyl_metadata.lister__katalog k where k.katalog_id = p_katalog_id
  returning liste_id into p_liste_id;
end $$;

create or replace procedure lister__pakke.liste_ny(out p_liste_id integer, p_katalog_id integer,
                                                   p_tabell_id integer, p_namn text)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_namn(p_namn);
  call lister__pakke.liste_ny(p_liste_id, p_katalog_id, p_tabell_id, p_namn, null, null, null, null,
                              null, null, null, null);
end $$;

create or replace procedure lister__pakke.liste_ny(out p_liste_id integer, p_katalog_id integer,
                                                   p_tabell_id integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.liste_ny(p_liste_id, p_katalog_id, p_tabell_id, null, null, null, null, null,
                              null, null, null, null);
end $$;

create or replace procedure lister__pakke.liste_ny(out p_liste_id integer, p_katalog_id integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.liste_ny(p_liste_id, p_katalog_id, null, null, null, null, null, null,
                              null, null, null, null);
end $$;

create or replace procedure lister__pakke.liste_slett(p_liste_id integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_liste(p_liste_id);
  delete from zyl_metadata.lister__liste where liste_id = p_liste_id;
end $$;

create or replace procedure lister__pakke.liste_namn(p_liste_id integer, p_namn text)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_liste(p_liste_id);
  call lister__pakke.krev_namn(p_namn);
  update zyl_metadata.lister__liste set namn = p_namn where liste_id = p_liste_id;
end $$;

create or replace procedure lister__pakke.liste_kommentar(p_liste_id integer, p_kommentar text)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_liste(p_liste_id);
  update zyl_metadata.lister__liste set kommentar = p_kommentar where liste_id = p_liste_id;
end $$;

create or replace procedure lister__pakke.liste_eigar(p_liste_id integer, p_usr text)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_liste_eigar(p_liste_id);
  call lister__pakke.krev_brukar(p_usr);
  update zyl_metadata.lister__liste set usr = lower(p_usr) where liste_id = p_liste_id;
end $$;

create or replace procedure lister__pakke.liste_gruppe(p_liste_id integer, p_gruppe_id integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_liste_eigar(p_liste_id);
  update zyl_metadata.lister__liste set gruppe_id = p_gruppe_id where liste_id = p_liste_id;
end $$;

create or replace procedure lister__pakke.liste_modus(p_liste_id integer, p_modus integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_liste_eigar(p_liste_id);
  update zyl_metadata.lister__liste set modus = p_modus where liste_id = p_liste_id;
end $$;

create or replace procedure lister__pakke.liste_sporring(p_liste_id integer, p_sporring text)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_liste(p_liste_id);
  update zyl_metadata.lister__liste set sporring = p_sporring where liste_id = p_liste_id;
end $$;

create or replace procedure lister__pakke.liste_tabell(p_liste_id integer, p_tabell_id integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_liste(p_liste_id);
  update zyl_metadata.lister__liste set tabell_id = p_tabell_id where liste_id = p_liste_id;
end $$;

create or replace procedure lister__pakke.liste_katalog(p_liste_id integer, p_katalog_id integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_liste(p_liste_id);
  call lister__pakke.krev_katalog(p_katalog_id);
  update zyl_metadata.lister__liste set katalog_id = p_katalog_id where liste_id = p_liste_id;
end $$;

create or replace function lister__pakke.liste_katalog(p_liste_id integer) returns integer
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select coalesce((select l.katalog_id from zyl_metadata.lister__liste l where l.liste_id = p_liste_id
                      and zyl_metadata.lister__lesbar(l.usr, l.gruppe_id, l.modus)), -1)
$$;

create or replace procedure lister__pakke.liste_brukardata(p_liste_id integer, p_brukardata text)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_liste(p_liste_id);
  update zyl_metadata.lister__liste set brukardata = p_brukardata where liste_id = p_liste_id;
end $$;

-- Any update moves endra (trigger of the table).
create or replace procedure lister__pakke.liste_modifisert(p_liste_id integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_liste(p_liste_id);
  update zyl_metadata.lister__liste set endra = null where liste_id = p_liste_id;
end $$;

-- Adds the objects to a picked list and returns the ids really added, in the order given:
-- ids already in the list, repeated ids and NULLs are left out. Only picked lists of the
-- table (or multi-table lists) take objects, and only objects of a real table (id > 0),
-- since no window shows the others.
create or replace function lister__pakke.liste_sett_inn(p_liste_id integer, p_tabell_id integer,
                                                        p_add_ids integer[])
returns integer[]
-- A cached generic plan guesses a few ids and would join the added ids to the given ones
-- in a nested loop, quadratic in their number: joins here hash.
language plpgsql security definer set search_path = pg_catalog, pg_temp set enable_nestloop = off as $$
declare
  v_liste zyl_metadata.lister__liste;
  v_lagt_til integer[];
begin
  call lister__pakke.krev_liste(p_liste_id);
  if coalesce(p_tabell_id, 0) <= 0 then
    raise exception 'Objekt i ei liste må ha ein tabell (fekk %)', coalesce(p_tabell_id::text, 'ingen')
      using errcode = '22023';
  end if;
  select * into v_liste from zyl_metadata.lister__liste where liste_id = p_liste_id;
  if v_liste.snarvegtype is not null or coalesce(btrim(v_liste.sporring, E' \t\r\n'), '') <> '' then
    raise exception 'Lista «%» er ikkje ei plukkliste', v_liste.namn using errcode = '22023';
  end if;
  if coalesce(v_liste.tabell_id, 0) > 0 and v_liste.tabell_id <> p_tabell_id then
    raise exception 'Lista «%» tek ikkje objekt frå tabell %', v_liste.namn, p_tabell_id
      using errcode = '22023';
  end if;
  with nye as (
    select id, min(nr) as nr
      from unnest(p_add_ids) with ordinality as u(id, nr)
     where id is not null
     group by id
  ), lagt_til as (
    insert into zyl_metadata.lister__listedata (liste_id, tabell_id, objekt_id, usr, gruppe_id, modus)
    select p_liste_id, p_tabell_id, n.id, v_liste.usr, v_liste.gruppe_id, v_liste.modus
      from nye n
     order by n.nr
    on conflict (liste_id, tabell_id, objekt_id) do nothing
    returning objekt_id
  )
  select coalesce(array_agg(l.objekt_id order by n.nr), '{}')
    into v_lagt_til
    from lagt_til l join nye n on n.id = l.objekt_id;
  return v_lagt_til;
end $$;

create or replace procedure lister__pakke.liste_ta_ut(p_liste_id integer, p_tabell_id integer,
                                                      p_objekt_id integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_liste(p_liste_id);
  delete from zyl_metadata.lister__listedata
   where liste_id = p_liste_id and tabell_id = p_tabell_id and objekt_id = p_objekt_id;
end $$;

create or replace procedure lister__pakke.objekt_ordning(p_liste_id integer, p_tabell_id integer,
  p_objekt_id integer, p_xpos integer, p_ypos integer, p_sortering integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  call lister__pakke.krev_liste(p_liste_id);
  update zyl_metadata.lister__listedata
     set xpos = coalesce(p_xpos, -1), ypos = coalesce(p_ypos, -1), sortering = coalesce(p_sortering, -1)
   where liste_id = p_liste_id and tabell_id = p_tabell_id and objekt_id = p_objekt_id;
end $$;

revoke execute on all functions in schema lister__pakke from public;
revoke execute on all procedures in schema lister__pakke from public;
grant execute on all functions in schema lister__pakke to zyl_brukar;
grant execute on all procedures in schema lister__pakke to zyl_brukar;
