-- The object ids of a list whose stored query is SQL. The text is someone's: it runs with
-- the reader's rights and search path (the temporary schema last), read-only, inside a
-- sub-transaction that is rolled back once its ids are read, so no write, row lock,
-- notice or setting of it outlives the read. A cursor takes one query only, and the
-- first column of its rows is the id. The list's statement selects from this function,
-- which it calls once.

-- The text with its literals, quoted names and comments blanked out; null when one of
-- them is left open or the text has dollar quotes, which this does not read. The
-- client's list query reads a stored text by the same rule.
create or replace function zyl_metadata.liste_kode(p_tekst text) returns text
language plpgsql immutable
set search_path = pg_catalog, pg_temp as $$
declare
  kode text[] := pg_catalog.regexp_split_to_array(coalesce(p_tekst, ''), '');
  n integer := pg_catalog.cardinality(pg_catalog.regexp_split_to_array(coalesce(p_tekst, ''), ''));
  i integer := 1;
  j integer;
  slutt integer;
  c text;
begin
  if p_tekst is null or p_tekst = '' then
    return coalesce(p_tekst, '');
  end if;
  while i <= n loop
    c := kode[i];
    slutt := null;
    if c = '$' then
      return null;
    elsif c = '''' and i > 1 and pg_catalog.lower(kode[i - 1]) = 'e'
          and (i < 3 or kode[i - 2] !~ '^[[:alnum:]_]$') then
      -- E'...': a backslash escapes the next character, a doubled quote stays inside.
      j := i + 1;
      while j <= n loop
        if kode[j] = '\' then
          j := j + 1;
        elsif kode[j] = '''' and (j = n or kode[j + 1] <> '''') then
          slutt := j;
          exit;
        elsif kode[j] = '''' then
          j := j + 1;
        end if;
        j := j + 1;
      end loop;
      if slutt is null then
        return null;
      end if;
    elsif c = '''' or c = '"' then
      j := i + 1;
      loop
        while j <= n and kode[j] <> c loop
          j := j + 1;
        end loop;
        if j > n then
          return null;
        end if;
        -- A doubled quote stays inside.
        exit when j = n or kode[j + 1] <> c;
        j := j + 2;
      end loop;
      slutt := j;
    elsif c = '-' and i < n and kode[i + 1] = '-' then
      -- Ended by either line break.
      j := i + 2;
      while j <= n and kode[j] <> E'\n' and kode[j] <> E'\r' loop
        j := j + 1;
      end loop;
      slutt := least(j, n);
    elsif c = '/' and i < n and kode[i + 1] = '*' then
      slutt := pg_catalog.strpos(pg_catalog.array_to_string(kode[i + 2:n], ''), '*/');
      if slutt = 0 then
        return null;
      end if;
      slutt := i + 1 + slutt + 1;
    end if;
    if slutt is not null then
      for j in i .. slutt loop
        kode[j] := ' ';
      end loop;
      i := slutt;
    end if;
    i := i + 1;
  end loop;
  return pg_catalog.array_to_string(kode, '');
end $$;

-- Whether a stored text is one select (or with) statement: no second statement, block or
-- transaction command, and every parenthesis closes one opened before it, so the text
-- cannot end the query it is set in.
create or replace function zyl_metadata.liste_sporring_gyldig(p_tekst text) returns boolean
language plpgsql immutable
set search_path = pg_catalog, pg_temp as $$
declare
  kode text := zyl_metadata.liste_kode(p_tekst);
  djupn integer := 0;
  c text;
begin
  if kode is null or kode !~* '^\s*(select|with)\y' or pg_catalog.strpos(kode, ';') > 0
     or kode ~* '\y(begin|commit|rollback|savepoint|abort)\y' then
    return false;
  end if;
  for c in select pg_catalog.regexp_split_to_table(pg_catalog.regexp_replace(kode, '[^()]', '', 'g'), '') loop
    continue when c = '';
    djupn := djupn + case c when '(' then 1 else -1 end;
    if djupn < 0 then
      return false;
    end if;
  end loop;
  return djupn = 0;
end $$;

-- The advisory locks this backend holds, each as its mode, key kind and the key's halves.
create or replace function zyl_metadata.liste_radgjevande_laasar() returns text[]
language sql stable
set search_path = pg_catalog, pg_temp as $$
  select coalesce(pg_catalog.array_agg(l.mode || ' ' || l.objsubid || ' ' || l.classid || ' ' || l.objid
                                       order by l.classid, l.objid, l.objsubid, l.mode), '{}')
    from pg_catalog.pg_locks l
   where l.locktype = 'advisory' and l.pid = pg_catalog.pg_backend_pid() and l.granted
$$;

-- An advisory key half as the lock table shows it (an unsigned oid), back as the integer
-- it was taken with.
create or replace function zyl_metadata.liste_int4(p_oid text) returns integer
language sql immutable
set search_path = pg_catalog, pg_temp as $$
  select (p_oid::bigint - case when p_oid::bigint > 2147483647 then 4294967296 else 0 end)::integer
$$;

create or replace function zyl_metadata.liste_objekt_id(p_sporring text) returns setof bigint
language plpgsql security invoker as $$
declare
  v_ider bigint[];
  v_rader refcursor;
  v_laasar text[] := zyl_metadata.liste_radgjevande_laasar();
  v_laas text;
  v_del text[];
  v_slepte boolean := false;
  v_tilstand text;
  v_melding text;
  v_detalj text;
begin
  if not zyl_metadata.liste_sporring_gyldig(p_sporring) then
    raise exception 'Den lagra spørjinga er ikkje éin select-setning, så ho blir ikkje køyrd: «%»', p_sporring
      using errcode = '42601';
  end if;
  begin
    perform pg_catalog.set_config('transaction_read_only', 'on', true);
    perform pg_catalog.set_config('search_path', pg_catalog.current_setting('search_path') || ', pg_temp', true);
    open v_rader for execute
      'select pg_catalog.array_agg(zyl_id::bigint) from (' || p_sporring || E'\n) zyl_liste (zyl_id)';
    fetch v_rader into v_ider;
    close v_rader;
    raise sqlstate 'ZYLRB';
  exception when query_canceled or others then
    if sqlstate <> 'ZYLRB' then
      get stacked diagnostics v_tilstand = returned_sqlstate, v_melding = message_text,
                              v_detalj = pg_exception_detail;
    end if;
  end;
  -- The rollback took the transaction's locks; those of the session a text took stay
  -- unless released here (as often as it took them), failed or not, and its list is
  -- refused.
  foreach v_laas in array zyl_metadata.liste_radgjevande_laasar() loop
    continue when v_laas = any (v_laasar);
    v_del := pg_catalog.string_to_array(v_laas, ' ');
    while v_laas = any (zyl_metadata.liste_radgjevande_laasar()) loop
      perform case
        when v_del[2] = '1' and v_del[1] = 'ShareLock'
          then pg_catalog.pg_advisory_unlock_shared((v_del[3]::bigint << 32) | v_del[4]::bigint)
        when v_del[2] = '1'
          then pg_catalog.pg_advisory_unlock((v_del[3]::bigint << 32) | v_del[4]::bigint)
        when v_del[1] = 'ShareLock'
          then pg_catalog.pg_advisory_unlock_shared(zyl_metadata.liste_int4(v_del[3]), zyl_metadata.liste_int4(v_del[4]))
        else pg_catalog.pg_advisory_unlock(zyl_metadata.liste_int4(v_del[3]), zyl_metadata.liste_int4(v_del[4]))
      end;
    end loop;
    v_slepte := true;
  end loop;
  if v_slepte then
    raise exception 'Den lagra spørjinga tek låsar ho ikkje gjev frå seg (pg_advisory_lock), så lista blir ikkje lesen'
      using errcode = '42501';
  end if;
  if v_tilstand is not null and coalesce(v_detalj, '') = '' then
    raise exception '%', v_melding using errcode = v_tilstand;
  elsif v_tilstand is not null then
    raise exception '%', v_melding using errcode = v_tilstand, detail = v_detalj;
  end if;
  return query select pg_catalog.unnest(v_ider);
end $$;

revoke execute on function zyl_metadata.liste_objekt_id(text) from public;
grant execute on function zyl_metadata.liste_objekt_id(text) to zyl_brukar;
