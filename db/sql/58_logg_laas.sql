-- The object lock of tables with the bookkeeping columns "logg#laast" ('J' locked),
-- "logg#bruker" and "logg#dato", fired on every insert, update and delete of such a table.
-- Setting the flag records who set it and when; nobody else writes those two columns.
-- While one user holds a row, another's update or delete is refused, as is his clearing
-- of the lock, unless he is a local administrator clearing it. Clearing keeps the last
-- locker on record. Writes as the tables' owner (the installation's files) are exempt.

create or replace function zyl_metadata.logg_laas() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  if current_user = 'zyl_owner' then
    return coalesce(new, old);
  end if;
  if tg_op = 'DELETE' then
    if old."logg#laast" = 'J' and upper(coalesce(old."logg#bruker", '')) <> upper(session_user) then
      raise exception using errcode = '55P03', message = 'Objektet er låst av ' || coalesce(old."logg#bruker", '');
    end if;
    return old;
  end if;
  if tg_op = 'UPDATE' and old."logg#laast" = 'J'
     and upper(coalesce(old."logg#bruker", '')) <> upper(session_user)
     and not (new."logg#laast" is distinct from 'J' and zyl_role_admin.lokal_administrator()) then
    raise exception using errcode = '55P03', message = 'Objektet er låst av ' || coalesce(old."logg#bruker", '');
  end if;
  if new."logg#laast" = 'J' and (tg_op = 'INSERT' or old."logg#laast" is distinct from 'J') then
    new."logg#bruker" := upper(session_user);
    new."logg#dato" := localtimestamp(0);
  elsif tg_op = 'INSERT' then
    new."logg#bruker" := null;
    new."logg#dato" := null;
  else
    new."logg#bruker" := old."logg#bruker";
    new."logg#dato" := old."logg#dato";
  end if;
  return new;
end
$$;

-- A held object keeps its parts too: writing a part of a row another user holds is
-- refused as writing the row is. Fired after the part is written (an insert a conflict
-- skips writes nothing and is not refused), and, by the triggers' WHEN clause, only for
-- writes that are not the owner's (the installation's files, a row's cascading delete):
-- this routine runs as its owner to read the held table.
-- tg_argv[0] is the held table and tg_argv[1] its key column, which the part carries
-- under the same name; a part of a part names its parent table in tg_argv[2] and the
-- parent's key, which it carries, in tg_argv[3]. All of them are written in db/.
create or replace function zyl_metadata.logg_laas_del() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  rad jsonb;
  noklar text[] := '{}';
  nokkel text;
  holder text;
begin
  foreach rad in array array[to_jsonb(old), to_jsonb(new)] loop
    continue when rad is null;
    if tg_nargs > 2 then
      execute format('select %I::text from %s where %I::text = $1', tg_argv[1], tg_argv[2]::regclass, tg_argv[3])
        into nokkel using rad ->> tg_argv[3];
    else
      nokkel := rad ->> tg_argv[1];
    end if;
    noklar := noklar || nokkel;
  end loop;
  execute format('select "logg#bruker" from %s where %I::text = any ($1) and "logg#laast" = ''J'''
                 ' and upper(coalesce("logg#bruker", '''')) <> upper($2) limit 1', tg_argv[0]::regclass, tg_argv[1])
    into holder using noklar, session_user::text;
  if holder is not null then
    raise exception using errcode = '55P03', message = 'Objektet er låst av ' || holder;
  end if;
  return null;
end
$$;
revoke execute on function zyl_metadata.logg_laas_del() from public;
