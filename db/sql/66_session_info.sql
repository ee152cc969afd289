-- zyl_session_info: what the client needs to tell a waiting user who blocks them. The
-- alert names are fixed; the session id is the server process id, as the client reads it.

create schema if not exists zyl_session_info;

create or replace function zyl_session_info.get_blocking_signal_name() returns text
language sql immutable as $$ select 'zyl_blocking_session'::text $$;

create or replace function zyl_session_info.get_broadcast_msg_signal_name() returns text
language sql immutable as $$ select 'zyl_broadcast_message'::text $$;

-- The definer routines see other users' sessions through zyl_owner's pg_read_all_stats.

-- The user holding the lock the session waits for; NULL when it waits for nothing.
create or replace function zyl_session_info.username_of_blocking_session(p_session_id integer) returns text
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select pg_catalog.upper(a.usename::text)
  from pg_catalog.unnest(pg_catalog.pg_blocking_pids(p_session_id)) with ordinality b(pid, n)
  join pg_catalog.pg_stat_activity a on a.pid = b.pid
  order by b.n
  limit 1
$$;

grant usage on schema zyl_session_info to zyl_brukar;

-- "#id#" for every session that waits on another's lock, as the blocking alert carries it.
create or replace function zyl_session_info.blocked_sessions_message() returns text
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select coalesce(pg_catalog.string_agg('#' || a.pid || '#', '' order by a.pid), '')
  from pg_catalog.pg_stat_activity a
  where a.datname = pg_catalog.current_database()
    and pg_catalog.cardinality(pg_catalog.pg_blocking_pids(a.pid)) > 0
$$;

-- Every running client drives the detection: its session monitor calls this every few
-- seconds and commits. However many clients call, it runs at most every 2 s and one at a
-- time: both by its state row, which only it reaches (an advisory key any login could
-- hold would stop it for everyone). It signals, as "#pid#" in pid order, every
-- client session of this database that has waited at least p_min_wait for a lock that
-- another holds, and the same wait again only after p_repeat. Returns NULL when it did
-- not run, '' when there was nothing to send, else the text it sent.
create table if not exists zyl_session_info.signal_state (
  id integer primary key check (id = 1),
  last_run timestamptz not null
);
insert into zyl_session_info.signal_state (id, last_run) values (1, '-infinity') on conflict (id) do nothing;
create table if not exists zyl_session_info.signalled_waits (
  pid integer not null,
  waitstart timestamptz not null,
  signalled_at timestamptz not null,
  primary key (pid, waitstart)
);

drop function if exists zyl_session_info.signal_blocked_sessions();
create or replace function zyl_session_info.signal_blocked_sessions(
  p_min_wait interval default '5 seconds', p_repeat interval default '30 seconds') returns text
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  m text;
  now_ timestamptz := pg_catalog.clock_timestamp();
begin
  perform 1 from zyl_session_info.signal_state s
   where s.id = 1 and s.last_run <= now_ - interval '2 seconds'
     for update skip locked;
  if not found then
    return null;
  end if;
  -- Ended waits are forgotten.
  delete from zyl_session_info.signalled_waits w
   where not exists (select 1 from pg_catalog.pg_locks l
                      where l.pid = w.pid and not l.granted and l.waitstart = w.waitstart);
  with waiting as (
    select distinct l.pid, l.waitstart
      from pg_catalog.pg_locks l
      join pg_catalog.pg_stat_activity a on a.pid = l.pid
     where not l.granted
       and l.waitstart <= now_ - p_min_wait
       and a.datname = pg_catalog.current_database()
       and a.backend_type = 'client backend'
       and pg_catalog.cardinality(pg_catalog.pg_blocking_pids(l.pid)) > 0
       and not exists (select 1 from zyl_session_info.signalled_waits w
                        where w.pid = l.pid and w.waitstart = l.waitstart and w.signalled_at > now_ - p_repeat)
  ), recorded as (
    insert into zyl_session_info.signalled_waits as w (pid, waitstart, signalled_at)
    select pid, waitstart, now_ from waiting
    on conflict (pid, waitstart) do update set signalled_at = excluded.signalled_at
    returning w.pid
  )
  select coalesce(pg_catalog.string_agg('#' || r.pid || '#', '' order by r.pid), '') into m from recorded r;
  if m <> '' then
    perform pg_catalog.pg_notify(zyl_session_info.get_blocking_signal_name(), m);
  end if;
  update zyl_session_info.signal_state s set last_run = now_ where s.id = 1;
  return m;
end
$$;

-- Whether the server has handed out any transaction id after `id`, newer than this
-- transaction's top-level id or equal to it. The session asks it while its transaction has
-- an id and nothing is known to be written: no newer id anywhere means its statements took
-- none, so they wrote nothing, and the rows need not be counted. pg_xact_status refuses an
-- id not handed out yet.
create or replace function zyl_metadata.xid_handed_out_after(id xid) returns boolean
language plpgsql volatile as $$
begin
  perform pg_catalog.pg_xact_status(
    ((pg_catalog.pg_current_xact_id()::text)::bigint - pg_catalog.age(id) + 1)::text::xid8);
  return true;
exception when invalid_parameter_value then
  return false;
end
$$;
-- Every login's session asks it after its statements, whatever the login's roles, so it
-- lives in the schema every login may use.
grant execute on function zyl_metadata.xid_handed_out_after(xid) to public;

-- The rows inserted, updated or deleted in user tables in this transaction, as the server
-- counts them: in functions too, rows undone by a savepoint rollback included, and rows of
-- earlier transactions not yet reported to the statistics. The same sum as over
-- pg_stat_xact_user_tables, asked of pg_class directly: the view's joins and grouping cost
-- three times as much. Its cost grows with the number of tables.
create or replace function zyl_metadata.changed_rows() returns bigint
language plpgsql volatile as $$
begin
  return (select coalesce(pg_catalog.sum(pg_catalog.pg_stat_get_xact_tuples_inserted(c.oid)
                                         + pg_catalog.pg_stat_get_xact_tuples_updated(c.oid)
                                         + pg_catalog.pg_stat_get_xact_tuples_deleted(c.oid)), 0)
          from pg_catalog.pg_class c
          where c.relkind in ('r', 'm', 'p')
            and c.relnamespace not in ('pg_catalog'::regnamespace, 'information_schema'::regnamespace));
end
$$;
grant execute on function zyl_metadata.changed_rows() to public;

do $$
begin
  if pg_catalog.to_regtype('zyl_metadata.changed_rows_answer') is null then
    create type zyl_metadata.changed_rows_answer as (newest xid, changed bigint);
  end if;
end
$$;

-- Asked once the transaction has an id, when the session needs to know whether its
-- statements since the last answer wrote. `seen` is the newest transaction id the last
-- answer knew handed out ('0' forces the count). Every statement of the session runs under
-- a savepoint of its own, and one that writes a row gets that savepoint a new id, newer
-- than every id handed out before it; one that only reads gets none. So when the server
-- has handed out no id after `seen` (nobody's), nothing was written since, and both
-- columns are NULL. Else the rows are counted, and `newest` is the newest id the
-- snapshot knows handed out (completed, running elsewhere, or the transaction's own): an
-- id taken after this answer is newer than it. The ids of released savepoints are not
-- in the lock table, so whose the new ids are cannot be told; the count can. `age`-free:
-- the ids are compared as 64-bit numbers.
create or replace function zyl_metadata.changed_rows_if_written(seen xid)
returns zyl_metadata.changed_rows_answer
language plpgsql volatile as $$
declare
  answer zyl_metadata.changed_rows_answer;
  snap pg_catalog.pg_snapshot := pg_catalog.pg_current_snapshot();
begin
  if seen <> '0'::xid and not zyl_metadata.xid_handed_out_after(seen) then
    return answer;
  end if;
  answer.newest := ((greatest(
      pg_catalog.pg_snapshot_xmax(snap)::text::bigint - 1,
      pg_catalog.pg_current_xact_id()::text::bigint,
      (select pg_catalog.max(x::text::bigint) from pg_catalog.pg_snapshot_xip(snap) x)))::text::xid8)::xid;
  answer.changed := zyl_metadata.changed_rows();
  return answer;
end
$$;
grant execute on function zyl_metadata.changed_rows_if_written(xid) to public;

-- Whether this backend holds a lock that writing a user table takes. Asked after a
-- failed statement was rolled back while earlier statements had taken ids and the count
-- grew: the count then holds the undone rows too, but the rolled-back statement's locks
-- went with it, so a lock still held was taken by an earlier one.
create or replace function zyl_metadata.holds_table_write_locks() returns boolean
language sql volatile as $$
  select exists (
    select from pg_catalog.pg_locks l
      join pg_catalog.pg_class c on c.oid = l.relation
     where l.locktype = 'relation'
       and l.pid = pg_catalog.pg_backend_pid()
       and l.database = (select d.oid from pg_catalog.pg_database d where d.datname = pg_catalog.current_database())
       and l.mode in ('RowExclusiveLock', 'ShareRowExclusiveLock', 'ExclusiveLock', 'AccessExclusiveLock')
       and c.relkind in ('r', 'm', 'p')
       and c.relnamespace not in ('pg_catalog'::regnamespace, 'information_schema'::regnamespace))
$$;
grant execute on function zyl_metadata.holds_table_write_locks() to public;

grant execute on all functions in schema zyl_session_info to zyl_brukar;

-- Broadcasts: an operations message to every running program. The sender must hold an
-- application role that runs the program; the text is stored with the sender and the
-- time, and the notice carries only the new row's id, which each program reads back
-- through broadcast_messages. A notice anyone else sends names no new row and shows
-- nothing. Messages go after a day. Nobody reads or writes the table but these routines.
create table if not exists zyl_session_info.broadcast_message (
  id bigint generated always as identity primary key,
  melding text not null,
  avsendar text not null,
  sendt timestamptz not null
);
revoke all on zyl_session_info.broadcast_message from public;

create or replace function zyl_session_info.send_broadcast_message(p_melding text) returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  ny bigint;
begin
  if not (pg_catalog.pg_has_role(session_user, 'developer', 'MEMBER')
          or pg_catalog.pg_has_role(session_user, 'zylr_lokaladm', 'MEMBER')) then
    raise exception 'Berre utviklarar og lokale administratorar kan sende driftsmeldingar'
      using errcode = '42501';
  end if;
  delete from zyl_session_info.broadcast_message m where m.sendt < pg_catalog.now() - interval '1 day';
  insert into zyl_session_info.broadcast_message (melding, avsendar, sendt)
  values (p_melding, pg_catalog.upper(session_user::text), pg_catalog.now())
  returning id into ny;
  perform pg_catalog.pg_notify(zyl_session_info.get_broadcast_msg_signal_name(), ny::text);
end $$;
revoke all on function zyl_session_info.send_broadcast_message(text) from public, zyl_brukar;
grant execute on function zyl_session_info.send_broadcast_message(text) to developer, zylr_lokaladm;

-- The messages after p_after up to p_upto, in order: what a notice of p_upto brings to a
-- program that has shown everything up to p_after.
create or replace function zyl_session_info.broadcast_messages(p_after bigint, p_upto bigint)
returns table (id bigint, melding text, avsendar text)
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select m.id, m.melding, m.avsendar
    from zyl_session_info.broadcast_message m
   where m.id > p_after and m.id <= p_upto
   order by m.id
$$;
-- Where a program that starts listening begins: nothing sent before is shown.
create or replace function zyl_session_info.last_broadcast_id() returns bigint
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select coalesce(max(m.id), 0) from zyl_session_info.broadcast_message m
$$;
revoke all on function zyl_session_info.broadcast_messages(bigint, bigint) from public;
revoke all on function zyl_session_info.last_broadcast_id() from public;
grant execute on function zyl_session_info.broadcast_messages(bigint, bigint) to zyl_brukar;
grant execute on function zyl_session_info.last_broadcast_id() to zyl_brukar;
