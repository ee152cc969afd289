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

-- Run by the database's scheduler: tells the clients which of their sessions are blocked.
-- Nothing is sent while nobody waits.
create or replace function zyl_session_info.signal_blocked_sessions() returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  m text := zyl_session_info.blocked_sessions_message();
begin
  if m <> '' then
    perform pg_catalog.pg_notify(zyl_session_info.get_blocking_signal_name(), m);
  end if;
end
$$;

grant execute on all functions in schema zyl_session_info to zyl_brukar;

-- A broadcast reaches every session monitor listening on the broadcast alert; only the
-- application roles that run the program may send one. The notice leaves with the
-- caller's transaction.
create or replace function zyl_session_info.send_broadcast_message(p_melding text) returns void
language sql set search_path = pg_catalog, pg_temp as $$
  select pg_catalog.pg_notify(zyl_session_info.get_broadcast_msg_signal_name(), p_melding)
$$;
revoke all on function zyl_session_info.send_broadcast_message(text) from public, zyl_brukar;
grant execute on function zyl_session_info.send_broadcast_message(text) to developer, zylr_lokaladm;
