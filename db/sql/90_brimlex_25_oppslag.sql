-- The caption headword (the article's first headword link and that headword's text) kept on
-- the article itself, so that a search on the headword in key order finds the matching
-- articles' keys in one index range instead of joining every hit from the headword to its
-- link and its article (a dictionary imported in headword order has its keys follow the
-- alphabet, and a walk in key order would read every article before the first hit).
-- Triggers keep the copy; nothing else writes it, and the views never let a client write it.

alter table zyl_leks_brimlex.artikkel add column if not exists oppslag_lemma_id bigint;
alter table zyl_leks_brimlex.artikkel add column if not exists oppslagsord varchar(200);

-- The prefix as a search writes it, with the key beside it; the headword in its own order
-- for a search sorted by it; the articles a headword heads, for an edit of its text.
create index if not exists artikkel_oppslagsord_stor
  on zyl_leks_brimlex.artikkel (upper(oppslagsord) text_pattern_ops, artikkel_id);
create index if not exists artikkel_oppslagsord on zyl_leks_brimlex.artikkel (oppslagsord);
create index if not exists artikkel_oppslag_lemma on zyl_leks_brimlex.artikkel (oppslag_lemma_id);

-- The article's caption headword as the links now say: of several first links the lowest
-- headword id, none without a first link.
create or replace function zyl_leks_brimlex.oppdater_oppslag(artikkel_id bigint) returns void
language sql security definer
set search_path = pg_catalog, pg_temp as $$
  with f as (
    select al.lemma_id, l.ord
      from zyl_leks_brimlex.artikkel_lemma al
      join zyl_leks_brimlex.lemma l on l.lemma_id = al.lemma_id
     where al.artikkel_id = oppdater_oppslag.artikkel_id and al.rekkefolge = 1
     order by al.lemma_id limit 1)
  update zyl_leks_brimlex.artikkel a
     set oppslag_lemma_id = (select f.lemma_id from f), oppslagsord = (select f.ord from f)
   where a.artikkel_id = oppdater_oppslag.artikkel_id
     and (a.oppslag_lemma_id, a.oppslagsord) is distinct from ((select f.lemma_id from f), (select f.ord from f));
$$;
revoke execute on function zyl_leks_brimlex.oppdater_oppslag(bigint) from public;

create or replace function zyl_leks_brimlex.oppslag_fra_lenkje() returns trigger
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  if tg_op <> 'INSERT' then
    perform zyl_leks_brimlex.oppdater_oppslag(old.artikkel_id);
  end if;
  if tg_op <> 'DELETE' and (tg_op = 'INSERT' or new.artikkel_id <> old.artikkel_id) then
    perform zyl_leks_brimlex.oppdater_oppslag(new.artikkel_id);
  end if;
  return null;
end $$;
revoke execute on function zyl_leks_brimlex.oppslag_fra_lenkje() from public;

create or replace function zyl_leks_brimlex.oppslag_fra_lemma() returns trigger
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  update zyl_leks_brimlex.artikkel a set oppslagsord = new.ord
   where a.oppslag_lemma_id = new.lemma_id and a.oppslagsord is distinct from new.ord;
  return null;
end $$;
revoke execute on function zyl_leks_brimlex.oppslag_fra_lemma() from public;

create or replace trigger oppslag_ny after insert on zyl_leks_brimlex.artikkel_lemma
  for each row when (new.rekkefolge = 1) execute function zyl_leks_brimlex.oppslag_fra_lenkje();
create or replace trigger oppslag_endra after update on zyl_leks_brimlex.artikkel_lemma
  for each row when ((old.rekkefolge = 1 or new.rekkefolge = 1)
                     and (old.artikkel_id, old.lemma_id, old.rekkefolge)
                         is distinct from (new.artikkel_id, new.lemma_id, new.rekkefolge))
  execute function zyl_leks_brimlex.oppslag_fra_lenkje();
create or replace trigger oppslag_sletta after delete on zyl_leks_brimlex.artikkel_lemma
  for each row when (old.rekkefolge = 1) execute function zyl_leks_brimlex.oppslag_fra_lenkje();
create or replace trigger oppslag_ord after update of ord on zyl_leks_brimlex.lemma
  for each row when (old.ord is distinct from new.ord) execute function zyl_leks_brimlex.oppslag_fra_lemma();

-- Articles made before the copy was kept.
do $$
begin
  perform zyl_leks_brimlex.oppdater_oppslag(a.artikkel_id) from zyl_leks_brimlex.artikkel a;
end $$;
