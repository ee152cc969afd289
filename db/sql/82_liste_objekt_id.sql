-- The object ids of a list whose stored query is SQL. The text is someone's: it runs with
-- the reader's rights and search path (the temporary schema last), read-only, inside a
-- sub-transaction that is rolled back once its ids are read, so no write, row lock,
-- notice or setting of it outlives the read. A cursor takes one query only, and the
-- first column of its rows is the id. The list's statement selects from this function,
-- which it calls once.

create or replace function zyl_metadata.liste_objekt_id(p_sporring text) returns setof bigint
language plpgsql security invoker as $$
declare
  v_ider bigint[];
  v_rader refcursor;
begin
  begin
    perform pg_catalog.set_config('transaction_read_only', 'on', true);
    perform pg_catalog.set_config('search_path', pg_catalog.current_setting('search_path') || ', pg_temp', true);
    open v_rader for execute
      'select pg_catalog.array_agg(zyl_id::bigint) from (' || p_sporring || E'\n) zyl_liste (zyl_id)';
    fetch v_rader into v_ider;
    close v_rader;
    raise sqlstate 'ZYLRB';
  exception when sqlstate 'ZYLRB' then
    null;
  end;
  return query select pg_catalog.unnest(v_ider);
end $$;

revoke execute on function zyl_metadata.liste_objekt_id(text) from public;
grant execute on function zyl_metadata.liste_objekt_id(text) to zyl_brukar;
