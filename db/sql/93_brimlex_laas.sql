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
-- routine, whose SET clause restores it.
create or replace function rediger.vent_innan(frist timestamptz) returns void
language sql volatile as $$
  select pg_catalog.set_config(
    'lock_timeout',
    case when frist is null then '0'
         else greatest(1, pg_catalog.ceil(pg_catalog.date_part(
                'epoch', frist - pg_catalog.clock_timestamp()) * 1000))::bigint::text || 'ms' end,
    true)
$$;

-- The upper-case login of the session whose transaction holds a row, from the row's
-- xmax: a transaction, or a multixact when several share the row; null when none runs.
create or replace function rediger.laas_haldar_rad(x xid) returns text
language plpgsql stable security definer
set search_path = pg_catalog, pg_temp as $$
declare
  namn text;
begin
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
       where m.mode <> 'keysh' and l.pid <> pg_catalog.pg_backend_pid()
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
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select pg_catalog.upper(s.usename::text)
    from pg_catalog.pg_locks l join pg_catalog.pg_stat_activity s on s.pid = l.pid
   where l.locktype = 'advisory' and l.granted and l.objsubid = 2
     and l.database = (select b.oid from pg_catalog.pg_database b where b.datname = pg_catalog.current_database())
     and l.classid = k1::oid and l.objid = k2::oid and l.pid <> pg_catalog.pg_backend_pid()
   limit 1
$$;

-- «Artikkel 106 (fjell) er låst av DEMO».
create or replace function rediger.laast_melding(artikkel_id bigint, haldar text) returns text
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select pg_catalog.format('Artikkel %s (%s) er låst av %s', laast_melding.artikkel_id,
                           formater.artikkel_oppslag(laast_melding.artikkel_id),
                           coalesce(laast_melding.haldar, 'ei anna økt'))
$$;

-- Locks the article row as the article's own update does (for no key update), so others
-- may still add rows that refer to it; with vent waiting until frist, else not at all.
-- False when there is no such article. A shared advisory lock on the article, which
-- nothing waits for, marks the holder: a lock taken under a savepoint leaves the row
-- the savepoint's transaction id, which pg_locks no longer shows once it is released.
create or replace function rediger.laas_artikkelrad(artikkel_id bigint, vent boolean, frist timestamptz)
returns boolean
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  k1 integer := pg_catalog.hashtext('zyl_leks_brimlex.artikkel');
  k2 integer := pg_catalog.hashint8(laas_artikkelrad.artikkel_id);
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
  raise exception using errcode = 'lock_not_available',
    message = rediger.laast_melding(laas_artikkelrad.artikkel_id, coalesce(
      rediger.laas_haldar_rad(
        (select a.xmax from zyl_leks_brimlex.artikkel a where a.artikkel_id = laas_artikkelrad.artikkel_id)),
      rediger.laas_haldar_merke(k1, k2)));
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

-- The lock of a numbered list, the rows of tabell ('definisjonsdel' or 'tyding') below
-- the sense block forelder, waiting until frist. An advisory lock: one wait, bounded by
-- lock_timeout, seen by pg_blocking_pids, and free of conflict with an edit lock on the
-- block's row. A list without a parent (the roots) has nothing to number.
create or replace function rediger.laas_liste(tabell text, forelder bigint, frist timestamptz) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  k1 integer := pg_catalog.hashtext('zyl_leks_brimlex.' || laas_liste.tabell);
  k2 integer := pg_catalog.hashint8(laas_liste.forelder);
begin
  if laas_liste.forelder is null then
    return;
  end if;
  perform rediger.vent_innan(frist);
  perform pg_catalog.pg_advisory_xact_lock(k1, k2);
exception when lock_not_available then
  raise exception using errcode = 'lock_not_available',
    message = rediger.laast_melding(
      (select d.artikkel_id from zyl_leks_brimlex.definisjonsdel d where d.definisjon_id = laas_liste.forelder),
      rediger.laas_haldar_merke(k1, k2));
end $$;

-- Holds a sense block's row as a child's insert checks it (for key share), waiting until
-- frist, so that the insert itself never waits on another user's edit of the block.
create or replace function rediger.laas_forelder(definisjon_id bigint, frist timestamptz) returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  perform rediger.vent_innan(frist);
  perform 1 from zyl_leks_brimlex.definisjonsdel d where d.definisjon_id = laas_forelder.definisjon_id
     for key share;
exception when lock_not_available then
  raise exception using errcode = 'lock_not_available',
    message = rediger.laast_melding(
      (select d.artikkel_id from zyl_leks_brimlex.definisjonsdel d where d.definisjon_id = laas_forelder.definisjon_id),
      rediger.laas_haldar_rad(
        (select d.xmax from zyl_leks_brimlex.definisjonsdel d where d.definisjon_id = laas_forelder.definisjon_id)));
end $$;

revoke execute on function rediger.laas_frist(), rediger.vent_innan(timestamptz), rediger.laas_haldar_rad(xid),
  rediger.laas_haldar_merke(integer, integer),
  rediger.laast_melding(bigint, text), rediger.laas_artikkelrad(bigint, boolean, timestamptz),
  rediger.laas_artikkel(bigint), rediger.laas_liste(text, bigint, timestamptz),
  rediger.laas_forelder(bigint, timestamptz) from public;
-- The list lock and its deadline serve the move by number, which runs with the caller's rights.
grant execute on function rediger.laas_artikkel(bigint), rediger.laas_frist(), rediger.vent_innan(timestamptz),
  rediger.laas_liste(text, bigint, timestamptz) to zylr_brimlex;
