-- The object lock of tables with the bookkeeping columns "logg#laast" ('J' locked),
-- "logg#bruker" and "logg#dato": setting the flag records who set it and when. Clearing
-- it keeps the last locker on record.

create or replace function zyl_metadata.logg_laas() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  if new."logg#laast" = 'J' and (tg_op = 'INSERT' or old."logg#laast" is distinct from 'J') then
    new."logg#bruker" := upper(session_user);
    new."logg#dato" := localtimestamp(0);
  end if;
  return new;
end
$$;
