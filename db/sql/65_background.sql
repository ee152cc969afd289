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

-- The connection's pipe, made anew and private to the caller's login: run as the caller
-- (orafce makes the running user the owner). A pipe of the name that a read or a send made
-- public before goes first. Called before the work and its listener start; returns the
-- name.
create or replace function zyl_background.open_pipe() returns text
language plpgsql
set search_path = pg_catalog, pg_temp
as $$
declare
  pipe text := zyl_background.get_pipename();
begin
  perform dbms_pipe.remove_pipe(pipe);
  perform dbms_pipe.create_pipe(pipe, 1000, true);
  return pipe;
end $$;

grant usage on schema zyl_background to zyl_brukar;
revoke all on function zyl_background.get_pipename() from public;
revoke all on function zyl_background.open_pipe() from public;
grant execute on function zyl_background.get_pipename() to zyl_brukar;
grant execute on function zyl_background.open_pipe() to zyl_brukar;
