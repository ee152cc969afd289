-- zyl_background: the pipe through which long server-side work reports its progress to
-- the client that started it. The name is fixed per connection, so a listener and the
-- work on that connection agree on it without passing it around. orafce keeps only a
-- few pipes, so whoever starts the work removes the pipe when it ends.

create schema if not exists zyl_background;

create or replace function zyl_background.get_pipename() returns text
language sql stable as $$
  select 'zyl_bg_' || current_database() || '_' || pg_backend_pid()
$$;

grant usage on schema zyl_background to zyl_brukar;
grant execute on function zyl_background.get_pipename() to zyl_brukar;
