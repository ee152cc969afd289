-- zyl_background: the pipe through which long server-side work reports its progress to
-- the client that started it. The name is fixed per connection, so a listener and the
-- work on that connection agree on it without passing it around; the backend's start
-- time (in UTC, so a changed time zone keeps the name) keeps a later connection that
-- gets the same process id from reading a crashed client's leftovers. orafce keeps only
-- a few pipes, so whoever starts the work removes the pipe when it ends.

create schema if not exists zyl_background;

create or replace function zyl_background.get_pipename() returns text
language sql stable
set search_path = pg_catalog, pg_temp
as $$
  select 'zyl_bg_' || pg_catalog.current_database() || '_' || pg_catalog.pg_backend_pid() || '_'
         || pg_catalog.to_char(a.backend_start at time zone 'UTC', 'YYYYMMDDHH24MISSUS')
    from pg_catalog.pg_stat_activity a
   where a.pid = pg_catalog.pg_backend_pid()
$$;

grant usage on schema zyl_background to zyl_brukar;
grant execute on function zyl_background.get_pipename() to zyl_brukar;
