-- The object lock of tables with the bookkeeping columns "logg#laast" ('J' locked),
-- "logg#bruker" and "logg#dato", fired on every insert and update of such a table.
-- Setting the flag records who set it and when; nobody else writes those two columns.
-- While one user holds a row, another's update is refused, as is his clearing of the
-- lock, unless he is a local administrator clearing it. Clearing keeps the last locker
-- on record. Writes as the tables' owner (the installation's files) are exempt.

create or replace function zyl_metadata.logg_laas() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  if current_user = 'zyl_owner' then
    return new;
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
