-- The locks an article's editing takes on the server: the article row (the header's edit,
-- status and editor changes and the computed figures) and a numbered list of sense blocks
-- or texts (the routines that number them). A refusal names the article and the login of
-- the session that holds it. Nothing here commits: the editor's transaction does.

-- When a routine's waits must end: one lock_timeout of the session from now, for all its
-- locks together (PostgreSQL bounds each acquisition alone); null when it has none.
create or replace function rediger.laas_frist() returns timestamptz
language sql volatile
set search_path = pg_catalog, pg_temp as $$
  select case when pg_catalog.current_setting('lock_timeout')::interval > interval '0'
              then pg_catalog.clock_timestamp() + pg_catalog.current_setting('lock_timeout')::interval end
$$;

-- Bounds the caller's next waits by what is left before frist. It has no SET clause of
-- its own on purpose: the setting must outlive this call and end with the calling
-- routine, which either has a SET clause on lock_timeout (the helpers below) or sets the
-- value it found back before it returns (vent_slutt); a routine with only other SET
-- clauses would leave the shortened value to the rest of the caller's transaction.
create or replace function rediger.vent_innan(frist timestamptz) returns void
language sql volatile as $$
  select pg_catalog.set_config(
    'lock_timeout',
    case when frist is null then '0'
         else greatest(1, pg_catalog.ceil(pg_catalog.date_part(
                'epoch', frist - pg_catalog.clock_timestamp()) * 1000))::bigint::text || 'ms' end,
    true)
$$;

-- Sets lock_timeout back to the value a routine found when it began.
create or replace function rediger.vent_slutt(tidlegare text) returns void
language sql volatile as $$
  select pg_catalog.set_config('lock_timeout', tidlegare, true)
$$;

-- The upper-case login of the session whose transaction holds a row, from the row's
-- xmax: a transaction, or a multixact when several share the row (with nokkeldeling its
-- key-share members count too, for a wait that conflicts with them); null when none runs.
-- A lock taken under a savepoint that has since been released leaves a transaction id
-- pg_locks no longer shows: the markers below name such holders.
-- The statistics snapshot is dropped first: a transaction keeps the first list of
-- sessions it read, in which a session that logged on later is missing.
drop function if exists rediger.laas_haldar_rad(xid);
create or replace function rediger.laas_haldar_rad(x xid, nokkeldeling boolean) returns text
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp as $$
declare
  namn text;
begin
  if x is null or x::text = '0' then
    return null;
  end if;
  perform pg_catalog.pg_stat_clear_snapshot();
  select pg_catalog.upper(s.usename::text) into namn
    from pg_catalog.pg_locks l join pg_catalog.pg_stat_activity s on s.pid = l.pid
   where l.locktype = 'transactionid' and l.transactionid = x and l.granted
     and l.pid <> pg_catalog.pg_backend_pid()
   limit 1;
  if namn is null then
    begin
      select pg_catalog.upper(s.usename::text) into namn
        from pg_catalog.pg_get_multixact_members(x) m
        join pg_catalog.pg_locks l on l.locktype = 'transactionid' and l.transactionid = m.xid and l.granted
        join pg_catalog.pg_stat_activity s on s.pid = l.pid
       where (laas_haldar_rad.nokkeldeling or m.mode <> 'keysh') and l.pid <> pg_catalog.pg_backend_pid()
       limit 1;
    exception when others then
      -- Not a multixact (its transaction has ended): nobody holds the row now.
      namn := null;
    end;
  end if;
  return namn;
end $$;

-- The upper-case login of another session holding the advisory lock (k1, k2).
create or replace function rediger.laas_haldar_merke(k1 integer, k2 integer) returns text
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp as $$
declare
  namn text;
begin
  perform pg_catalog.pg_stat_clear_snapshot();
  select pg_catalog.upper(s.usename::text) into namn
    from pg_catalog.pg_locks l join pg_catalog.pg_stat_activity s on s.pid = l.pid
   where l.locktype = 'advisory' and l.granted and l.objsubid = 2
     and l.database = (select b.oid from pg_catalog.pg_database b where b.datname = pg_catalog.current_database())
     and l.classid = k1::oid and l.objid = k2::oid and l.pid <> pg_catalog.pg_backend_pid()
   limit 1;
  return namn;
end $$;

-- Marks the caller's transaction as one that works in the article: a shared advisory
-- lock nothing waits for. A wait on a row of the article that its holder took under a
-- since released savepoint (the client's statements run under one) names the holder by
-- it.
create or replace function rediger.merk_arbeid(artikkel_id bigint) returns void
language sql volatile security definer
set search_path = pg_catalog, pg_temp as $$
  select pg_catalog.pg_advisory_xact_lock_shared(pg_catalog.hashtext('zyl_leks_brimlex.artikkel.arbeid'),
                                                 pg_catalog.hashint8(merk_arbeid.artikkel_id))
   where merk_arbeid.artikkel_id is not null
$$;

create or replace function rediger.laas_haldar_arbeid(artikkel_id bigint) returns text
language sql volatile security definer
set search_path = pg_catalog, pg_temp as $$
  select rediger.laas_haldar_merke(pg_catalog.hashtext('zyl_leks_brimlex.artikkel.arbeid'),
                                   pg_catalog.hashint8(laas_haldar_arbeid.artikkel_id))
$$;

-- «Artikkel 106 (fjell) er låst av DEMO».
create or replace function rediger.laast_melding(artikkel_id bigint, haldar text) returns text
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select pg_catalog.format('Artikkel %s (%s) er låst av %s', laast_melding.artikkel_id,
                           formater.artikkel_oppslag(laast_melding.artikkel_id),
                           coalesce(laast_melding.haldar, 'ei anna økt'))
$$;

-- The refusal of a wait on the article's rows: its holder by the row's xmax when that
-- names one, else by the article's work marker.
create or replace function rediger.nekt_laast(artikkel_id bigint, haldar text) returns void
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp as $$
begin
  raise exception using errcode = 'lock_not_available',
    message = rediger.laast_melding(nekt_laast.artikkel_id,
                                    coalesce(nekt_laast.haldar, rediger.laas_haldar_arbeid(nekt_laast.artikkel_id)));
end $$;

-- Locks the article row as the article's own update does (for no key update), so others
-- may still add rows that refer to it; with vent waiting until frist, else not at all.
-- False when there is no such article. A shared advisory lock on the article, which
-- nothing waits for, marks the holder: a lock taken under a savepoint leaves the row
-- the savepoint's transaction id, which pg_locks no longer shows once it is released.
-- A refusal whose holder no look-up finds came as the holder ended: the lock is tried
-- once more.
create or replace function rediger.laas_artikkelrad(artikkel_id bigint, vent boolean, frist timestamptz)
returns boolean
language plpgsql security definer
set search_path = pg_catalog, pg_temp
set lock_timeout = '0' as $$
declare
  k1 integer := pg_catalog.hashtext('zyl_leks_brimlex.artikkel');
  k2 integer := pg_catalog.hashint8(laas_artikkelrad.artikkel_id);
  haldar text;
begin
  for forsok in 1..2 loop
    begin
      if vent then
        perform rediger.vent_innan(frist);
        perform 1 from zyl_leks_brimlex.artikkel a where a.artikkel_id = laas_artikkelrad.artikkel_id
           for no key update;
      else
        perform 1 from zyl_leks_brimlex.artikkel a where a.artikkel_id = laas_artikkelrad.artikkel_id
           for no key update nowait;
      end if;
      if not found then
        return false;
      end if;
      perform pg_catalog.pg_advisory_xact_lock_shared(k1, k2);
      return true;
    exception when lock_not_available then
      haldar := coalesce(
        rediger.laas_haldar_rad(
          (select a.xmax from zyl_leks_brimlex.artikkel a where a.artikkel_id = laas_artikkelrad.artikkel_id), false),
        rediger.laas_haldar_merke(k1, k2),
        rediger.laas_haldar_arbeid(laas_artikkelrad.artikkel_id));
      if haldar is not null or forsok = 2 then
        raise exception using errcode = 'lock_not_available',
          message = rediger.laast_melding(laas_artikkelrad.artikkel_id, haldar);
      end if;
    end;
  end loop;
end $$;

-- The header's edit lock: refused at once when another session holds the article, and
-- to a caller who is neither its responsible editor nor a chief editor, so no editor can
-- hold up others' articles.
create or replace function rediger.laas_artikkel(artikkel_id bigint) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  if not exists (select 1 from zyl_leks_brimlex.artikkel a where a.artikkel_id = laas_artikkel.artikkel_id) then
    raise exception 'Finn ikkje artikkel %', laas_artikkel.artikkel_id;
  end if;
  begin
    perform rediger.krev_ansvar(laas_artikkel.artikkel_id, pg_catalog.format('Du kan ikkje endre artikkel %s', laas_artikkel.artikkel_id));
  exception when raise_exception then
    raise exception '%', sqlerrm using errcode = '42501';
  end;
  if not rediger.laas_artikkelrad(laas_artikkel.artikkel_id, false, null) then
    raise exception 'Finn ikkje artikkel %', laas_artikkel.artikkel_id;
  end if;
end $$;

-- The lock of a numbered list, the rows of tabell ('definisjonsdel', 'tyding' or
-- 'underartikkel') below the sense block forelder, waiting until frist. An advisory lock:
-- one wait, bounded by lock_timeout, seen by pg_blocking_pids, and free of conflict with
-- an edit lock on the block's row. A list without a parent (the roots) has nothing to
-- number.
create or replace function rediger.laas_liste(tabell text, forelder bigint, frist timestamptz) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp
set lock_timeout = '0' as $$
declare
  k1 integer := pg_catalog.hashtext('zyl_leks_brimlex.' || laas_liste.tabell);
  k2 integer := pg_catalog.hashint8(laas_liste.forelder);
  haldar text;
begin
  if laas_liste.forelder is null then
    return;
  end if;
  for forsok in 1..2 loop
    begin
      perform rediger.vent_innan(frist);
      perform pg_catalog.pg_advisory_xact_lock(k1, k2);
      return;
    exception when lock_not_available then
      haldar := rediger.laas_haldar_merke(k1, k2);
      if haldar is not null or forsok = 2 then
        raise exception using errcode = 'lock_not_available',
          message = rediger.laast_melding(
            (select d.artikkel_id from zyl_leks_brimlex.definisjonsdel d where d.definisjon_id = laas_liste.forelder),
            haldar);
      end if;
    end;
  end loop;
end $$;

-- The lists below each of the blocks, in id order, for a routine that deletes, moves or
-- renumbers the blocks: whoever makes a child of a block takes the list's lock before
-- the block's row, so the routine waits on the list, bounded and named, not on the row.
create or replace function rediger.laas_blokklister(blokker bigint[], frist timestamptz) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  b bigint;
  liste text;
begin
  foreach b in array coalesce((select pg_catalog.array_agg(distinct x order by x)
                                 from pg_catalog.unnest(laas_blokklister.blokker) x where x is not null), '{}') loop
    foreach liste in array array['definisjonsdel', 'tyding', 'underartikkel'] loop
      perform rediger.laas_liste(liste, b, frist);
    end loop;
  end loop;
end $$;

-- Rows of a table of the dictionary whose key columns a routine is to change (number,
-- move or delete), locked for update in key order until frist, so the routine's own
-- statements then wait on none of them. A wait that ends names the holder by the row,
-- else by the article's work marker; when neither names one, the holder ended meanwhile
-- and the row is tried once more.
create or replace function rediger.laas_rader(
  tabell text, nokkel_kolonne text, nokler bigint[], artikkel_id bigint, frist timestamptz)
returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp
set lock_timeout = '0' as $$
declare
  k bigint;
  x xid;
  haldar text;
begin
  foreach k in array coalesce((select pg_catalog.array_agg(distinct n order by n)
                                 from pg_catalog.unnest(laas_rader.nokler) n where n is not null), '{}') loop
    for forsok in 1..2 loop
      begin
        perform rediger.vent_innan(frist);
        execute pg_catalog.format('select 1 from zyl_leks_brimlex.%I t where t.%I = $1 for update',
                                  tabell, nokkel_kolonne) using k;
        exit;
      exception when lock_not_available then
        execute pg_catalog.format('select t.xmax from zyl_leks_brimlex.%I t where t.%I = $1', tabell, nokkel_kolonne)
          into x using k;
        haldar := coalesce(rediger.laas_haldar_rad(x, true), rediger.laas_haldar_arbeid(laas_rader.artikkel_id));
        if haldar is not null or forsok = 2 then
          perform rediger.nekt_laast(laas_rader.artikkel_id, haldar);
        end if;
      end;
    end loop;
  end loop;
end $$;

-- A list of sense blocks below forelder that a routine numbers anew: the list's lock,
-- then, of the blocks given (all of the list's when null; others are not the list's and
-- left alone), the lists below them and their rows, until frist. An empty array takes
-- the list's lock alone. The move by number runs with the caller's rights and calls it
-- too, so it asks for the right to change the article.
drop function if exists rediger.laas_bolkliste(bigint, timestamptz);
create or replace function rediger.laas_bolkliste(forelder bigint, frist timestamptz, blokker bigint[] default null)
returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  art bigint := (select d.artikkel_id from zyl_leks_brimlex.definisjonsdel d
                  where d.definisjon_id = laas_bolkliste.forelder);
  mine bigint[];
begin
  if laas_bolkliste.forelder is null then
    return;
  end if;
  perform rediger.krev_endre_artikkel(art);
  perform rediger.laas_liste('definisjonsdel', laas_bolkliste.forelder, frist);
  mine := array(select d.definisjon_id from zyl_leks_brimlex.definisjonsdel d
                 where d.forelder_definisjon = laas_bolkliste.forelder
                   and (laas_bolkliste.blokker is null or d.definisjon_id = any (laas_bolkliste.blokker)));
  perform rediger.laas_blokklister(mine, frist);
  perform rediger.laas_rader('definisjonsdel', 'definisjon_id', mine, art, frist);
end $$;

-- Holds a sense block's row as a child's insert checks it (for key share), waiting until
-- frist, so that the insert itself never waits on another user's edit of the block.
-- False when the block is gone, also when it went while this waited.
drop function if exists rediger.laas_forelder(bigint, timestamptz);
create or replace function rediger.laas_forelder(definisjon_id bigint, frist timestamptz) returns boolean
language plpgsql security definer
set search_path = pg_catalog, pg_temp
set lock_timeout = '0' as $$
begin
  perform rediger.vent_innan(frist);
  perform 1 from zyl_leks_brimlex.definisjonsdel d where d.definisjon_id = laas_forelder.definisjon_id
     for key share;
  return found;
exception when lock_not_available then
  perform rediger.nekt_laast(
    (select d.artikkel_id from zyl_leks_brimlex.definisjonsdel d where d.definisjon_id = laas_forelder.definisjon_id),
    rediger.laas_haldar_rad(
      (select d.xmax from zyl_leks_brimlex.definisjonsdel d where d.definisjon_id = laas_forelder.definisjon_id), false));
end $$;

revoke execute on function rediger.laas_frist(), rediger.vent_innan(timestamptz), rediger.vent_slutt(text),
  rediger.laas_haldar_rad(xid, boolean), rediger.laas_haldar_merke(integer, integer),
  rediger.merk_arbeid(bigint), rediger.laas_haldar_arbeid(bigint),
  rediger.laast_melding(bigint, text), rediger.nekt_laast(bigint, text),
  rediger.laas_artikkelrad(bigint, boolean, timestamptz),
  rediger.laas_artikkel(bigint), rediger.laas_liste(text, bigint, timestamptz),
  rediger.laas_blokklister(bigint[], timestamptz),
  rediger.laas_rader(text, text, bigint[], bigint, timestamptz),
  rediger.laas_bolkliste(bigint, timestamptz, bigint[]),
  rediger.laas_forelder(bigint, timestamptz) from public;
-- The list locks and the deadline serve the move by number, which runs with the caller's rights.
grant execute on function rediger.laas_artikkel(bigint), rediger.laas_frist(), rediger.vent_innan(timestamptz),
  rediger.vent_slutt(text), rediger.laas_bolkliste(bigint, timestamptz, bigint[]) to zylr_brimlex;
-- The move by number locks through laas_bolkliste: the bare list lock is not the users'.
revoke execute on function rediger.laas_liste(text, bigint, timestamptz) from zylr_brimlex;
