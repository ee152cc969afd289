-- Objects shown as documents the database writes. zyl_objectpresentation.ashtml runs the
-- presenter registered for a table and keeps the document in a session setting (no write,
-- so no pending changes); the client reads it in pieces with firstbuffer/nextbuffer.
-- zyl_lobconvert.retrievelob gives the bytes of a picture or text a document points at.
-- Every routine runs with the caller's rights.

create schema if not exists zyl_objectpresentation;
create schema if not exists zyl_lobconvert;

create table if not exists zyl_objectpresentation.presentasjon (
  skjema varchar(100) not null,
  tabell varchar(200) not null,
  -- f(p_noekkel text, p_klient text) returns text
  funksjon regproc not null,
  primary key (skjema, tabell)
);

create or replace function zyl_objectpresentation.html(p_tekst text) returns text
language sql immutable parallel safe
set search_path = pg_catalog as $$
  select replace(replace(replace(replace(replace(coalesce(p_tekst, ''),
         '&', '&amp;'), '<', '&lt;'), '>', '&gt;'), '"', '&quot;'), '''', '&#39;')
$$;

-- Percent-encodes everything but the unreserved characters of a URL, byte by byte in UTF-8.
create or replace function zyl_objectpresentation.url(p_tekst text) returns text
language plpgsql immutable parallel safe
set search_path = pg_catalog as $$
declare
  b bytea := convert_to(coalesce(p_tekst, ''), 'UTF8');
  out text := '';
  c integer;
begin
  for i in 0 .. length(b) - 1 loop
    c := get_byte(b, i);
    if (c between 48 and 57) or (c between 65 and 90) or (c between 97 and 122) or c in (45, 46, 95, 126) then
      out := out || chr(c);
    else
      out := out || '%' || upper(lpad(to_hex(c), 2, '0'));
    end if;
  end loop;
  return out;
end;
$$;

create or replace function zyl_objectpresentation.ashtml(p_tabell text, p_noekkel text, p_klient text,
                                                         p_skjema text default null) returns integer
language plpgsql
set search_path = zyl_objectpresentation, pg_catalog as $$
declare
  v_skjema text := upper(p_skjema);
  v_tabell text := upper(p_tabell);
  v_funksjon regproc;
  v_dokument text;
begin
  if position('.' in v_tabell) > 0 then
    v_skjema := coalesce(v_skjema, split_part(v_tabell, '.', 1));
    v_tabell := substr(v_tabell, position('.' in v_tabell) + 1);
  end if;
  select p.funksjon into v_funksjon
    from presentasjon p
   where upper(p.skjema) = v_skjema and upper(p.tabell) = v_tabell;
  if v_funksjon is null then
    raise exception 'Ingen objektpresentasjon for tabellen %.%', coalesce(v_skjema, ''), v_tabell;
  end if;
  execute format('select %s($1, $2)', v_funksjon) into v_dokument using p_noekkel, p_klient;
  v_dokument := coalesce(v_dokument, '');
  perform set_config('zyl_objectpresentation.dokument', v_dokument, false);
  perform set_config('zyl_objectpresentation.posisjon', '1', false);
  return length(v_dokument);
end;
$$;

create or replace function zyl_objectpresentation.nextbuffer() returns text
language plpgsql
set search_path = pg_catalog as $$
declare
  v_posisjon integer := coalesce(nullif(current_setting('zyl_objectpresentation.posisjon', true), ''), '1')::integer;
  v_stykke text := substr(coalesce(current_setting('zyl_objectpresentation.dokument', true), ''), v_posisjon, 32000);
begin
  perform set_config('zyl_objectpresentation.posisjon', (v_posisjon + length(v_stykke))::text, false);
  return v_stykke;
end;
$$;

create or replace function zyl_objectpresentation.firstbuffer() returns text
language plpgsql
set search_path = pg_catalog as $$
begin
  perform set_config('zyl_objectpresentation.posisjon', '1', false);
  return zyl_objectpresentation.nextbuffer();
end;
$$;

-- Evaluates p_sql as a scalar sub-select, so it can only read one value: a second
-- statement, a data change, a second column or row fail with the server's error. Sizes
-- and mime types are not used. No search_path of its own: the text is the caller's.
create or replace function zyl_lobconvert.retrievelob(p_sql text, p_datatype text, p_mimein text,
                                                      p_mimeout text, p_w integer, p_h integer) returns bytea
language plpgsql as $$
declare
  v_tekst text;
  v_bytes bytea;
begin
  case upper(coalesce(p_datatype, ''))
    when 'CLOB' then
      execute 'select (' || p_sql || ')::text' into v_tekst;
      return convert_to(v_tekst, 'UTF8');
    when 'BLOB', 'BFILE', 'ORDIMAGE' then
      execute 'select (' || p_sql || ')::bytea' into v_bytes;
      return v_bytes;
    else
      raise exception 'Ukjent datatype: %', coalesce(p_datatype, '');
  end case;
end;
$$;

grant usage on schema zyl_objectpresentation, zyl_lobconvert to zyl_brukar;
grant select on zyl_objectpresentation.presentasjon to zyl_brukar;
grant execute on all functions in schema zyl_objectpresentation, zyl_lobconvert to zyl_brukar;
