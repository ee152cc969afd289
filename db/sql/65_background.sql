-- zyl_background: the pipe through which long server-side work reports its progress to
-- the client that started it. The name is fixed per connection, so a listener and the
-- work on that connection agree on it without passing it around; the backend's start
-- time (in UTC, so a changed time zone keeps the name) keeps a later connection that
-- gets the same process id from reading a crashed client's leftovers. orafce keeps only
-- a few pipes, so whoever starts the work removes the pipe when it ends.
--
-- orafce lets anyone who knows a pipe's name read and write it. The name therefore ends
-- in a part nobody can work out from the process id and start alone (a key made at
-- installation, read only here), and the login makes its pipe private before the work
-- reports into it (open_pipe), so another login is refused even with the name. Nobody
-- lists the pipes (db/sql/11_base.sql revokes orafce's listing).

create schema if not exists zyl_background;

create table if not exists zyl_background.pipe_key (
  id integer primary key check (id = 1),
  key uuid not null default pg_catalog.gen_random_uuid()
);
insert into zyl_background.pipe_key (id) values (1) on conflict (id) do nothing;
revoke all on zyl_background.pipe_key from public;

create or replace function zyl_background.get_pipename() returns text
language sql stable security definer
set search_path = pg_catalog, pg_temp
as $$
  select 'zyl_bg_' || pg_catalog.current_database() || '_' || pg_catalog.pg_backend_pid() || '_'
         || pg_catalog.md5(pg_catalog.pg_backend_pid() || '/'
                           || pg_catalog.to_char(a.backend_start at time zone 'UTC', 'YYYYMMDDHH24MISSUS')
                           || '/' || k.key)
    from pg_catalog.pg_stat_activity a, zyl_background.pipe_key k
   where a.pid = pg_catalog.pg_backend_pid() and k.id = 1
$$;

-- What open_pipe needs to know of the server's pipes, which only this owner may list: how
-- many there are, and the names of this database's connection pipes of the caller's login
-- (or public) whose backend has gone (the process id is in the name; one taken by a new
-- backend keeps its pipe until that ends).
create or replace function zyl_background.pipes_i_bruk(out talet integer, out gamle text[])
language sql stable security definer
set search_path = pg_catalog, pg_temp
as $$
  select pg_catalog.count(*)::integer,
         coalesce(pg_catalog.array_agg(p.name) filter (
           where p.rest ~ '^[0-9]+_[0-9a-f]{32}$'
             and (p.owner is null or pg_catalog.pg_has_role(session_user, p.owner::text, 'member'))
             and not exists (select 1 from pg_catalog.pg_stat_activity a
                              where a.pid = pg_catalog.split_part(p.rest, '_', 1)::integer)),
                  '{}')
    from (select d.name::text, d.owner,
                 case when pg_catalog.starts_with(d.name::text, 'zyl_bg_' || pg_catalog.current_database() || '_')
                      then pg_catalog.substr(d.name::text, pg_catalog.length('zyl_bg_' || pg_catalog.current_database() || '_') + 1)
                 end rest
            from dbms_pipe.db_pipes d) p
$$;

-- orafce holds 30 pipes and 30 kB for them and their messages, for the whole server. A
-- 31st pipe hangs the backend that asks for it (and with it orafce for everyone), so the
-- last few are left to pipes made otherwise; a pipe holds at most this many unread
-- messages, so a reader that went away keeps a few hundred bytes, not all of it.
create or replace function zyl_background.max_pipes() returns integer
language sql immutable
set search_path = pg_catalog, pg_temp
as $$ select 25 $$;
create or replace function zyl_background.max_meldingar() returns integer
language sql immutable
set search_path = pg_catalog, pg_temp
as $$ select 10 $$;

-- The connection's pipe, made anew and private to the caller's login: run as the caller
-- (orafce makes the running user the owner). A pipe of the name that a read or a send made
-- public before goes first, and so do the caller's pipes of connections that have gone,
-- with their unread messages (another login's wait for that login's next open). Called
-- before the work and its listener start; returns the name. One session at a time
-- counts and makes, so two cannot both take the last pipe.
create or replace function zyl_background.open_pipe() returns text
language plpgsql
set search_path = pg_catalog, pg_temp
as $$
declare
  pipe text := zyl_background.get_pipename();
  oversikt record;
  gammal text;
begin
  perform pg_catalog.pg_advisory_lock(7410, 65);
  begin
    perform dbms_pipe.remove_pipe(pipe);
    select * into oversikt from zyl_background.pipes_i_bruk();
    foreach gammal in array oversikt.gamle loop
      begin
        perform dbms_pipe.remove_pipe(gammal);
      exception when insufficient_privilege then
        null;
      end;
    end loop;
    select * into oversikt from zyl_background.pipes_i_bruk();
    if oversikt.talet >= zyl_background.max_pipes() then
      raise exception 'Tenaren har ingen ledige meldingsrøyr for framdrift (% i bruk); prøv igjen når andre bakgrunnsjobbar er ferdige',
        oversikt.talet using errcode = '53000';
    end if;
    begin
      perform dbms_pipe.create_pipe(pipe, zyl_background.max_meldingar(), true);
    exception when out_of_memory then
      raise exception 'Tenaren har ikkje minne att til meldingsrøyr for framdrift; prøv igjen når andre bakgrunnsjobbar er ferdige'
        using errcode = '53200', detail = sqlerrm;
    end;
  exception when others then
    perform pg_catalog.pg_advisory_unlock(7410, 65);
    raise;
  end;
  perform pg_catalog.pg_advisory_unlock(7410, 65);
  return pipe;
end $$;

grant usage on schema zyl_background to zyl_brukar;
revoke all on function zyl_background.get_pipename() from public;
revoke all on function zyl_background.open_pipe() from public;
revoke all on function zyl_background.pipes_i_bruk() from public;
grant execute on function zyl_background.pipes_i_bruk() to zyl_brukar;
grant execute on function zyl_background.max_meldingar() to zyl_brukar;
grant execute on function zyl_background.get_pipename() to zyl_brukar;
grant execute on function zyl_background.open_pipe() to zyl_brukar;
