-- as: superuser
-- Printing articles: their XML in a given order with progress through the connection's
-- pipe, and a renderer on the database server that turns it into PDF with one of the
-- stored XSL-FO style sheets and FOP. Nothing here commits.
--
-- The renderer runs as zyl_xep, a role without login that no one is granted: it holds
-- only the right to start server programs and to read files below the data directory,
-- and owns only its schema. No text of the caller reaches a command line or a path: the
-- style sheet is looked up by key, the work directory is named by a sequence number.

do $$
begin
  if not exists (select 1 from pg_catalog.pg_roles where rolname = 'zyl_xep') then
    create role zyl_xep nologin;
  end if;
end $$;
grant pg_execute_server_program to zyl_xep;
grant execute on function pg_catalog.pg_read_binary_file(text),
                          pg_catalog.pg_read_binary_file(text, bigint, bigint, boolean) to zyl_xep;

create schema if not exists xep authorization zyl_xep;
alter schema xep owner to zyl_xep;
revoke all on schema xep from public;
grant usage on schema xep to zylr_brimlex;

set role zyl_xep;

create sequence if not exists xep.seq_jobb;

-- The sheets the renderer may use, keyed by the path the local program reads them from.
create table if not exists xep.stilark (
  href text primary key,
  innhald text not null
);

-- p_logger is accepted and ignored: progress of a render is not reported. One render
-- runs at a time in the database; FOP gets five minutes.
create or replace function xep.xml2pdf(p_xml text, p_url text, p_config text, p_logger text)
returns bytea
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  ark text;
  fo text;
  mappe text;
  status text;
  pdf bytea;
  utdata text;
  frist timestamptz := pg_catalog.clock_timestamp() + interval '320 seconds';
begin
  select s.innhald into ark from xep.stilark s where s.href = p_url;
  if ark is null then
    raise exception 'Ukjent stilark: %', p_url using errcode = '22023';
  end if;
  if p_config is distinct from 'Brimlex' then
    raise exception 'Ukjent oppsett: %', p_config using errcode = '22023';
  end if;
  if p_xml is null or pg_catalog.btrim(p_xml) = '' then
    raise exception 'Tomt XML-dokument' using errcode = '22023';
  end if;
  if pg_catalog.octet_length(p_xml) > 50 * 1024 * 1024 then
    raise exception 'XML-dokumentet er for stort: % byte', pg_catalog.octet_length(p_xml) using errcode = '54000';
  end if;
  -- In the database: no file or network access, an external entity reads as nothing.
  fo := public.xslt_process(p_xml, ark);

  perform pg_catalog.pg_advisory_lock(pg_catalog.hashtext('xep.xml2pdf'));
  -- A relative path is below the data directory, every backend's working directory.
  mappe := 'zyl_xep/' || pg_catalog.nextval('xep.seq_jobb');
  begin
    execute pg_catalog.format(
      'copy (select %L) to program %L',
      pg_catalog.translate(pg_catalog.encode(pg_catalog.convert_to(fo, 'UTF8'), 'base64'), E'\n', ''),
      'umask 077 && mkdir -p ' || mappe || ' && base64 -d > ' || mappe || '/in.fo');
    -- FOP in a process group of its own, so a cancel reaches it and nothing else; the
    -- status file appears when it is done.
    execute pg_catalog.format(
      'copy (select 1 where false) to program %L',
      'cd ' || mappe || ' || exit 1; HOME="$PWD" setsid sh -c ''timeout --foreground 300 fop -fo in.fo -pdf out.pdf'
        || ' > fop.log 2>&1; echo $? > status.tmp; mv status.tmp status'' < /dev/null > /dev/null 2>&1 &'
        || ' echo $! > pid');
    loop
      status := pg_catalog.convert_from(pg_catalog.pg_read_binary_file(mappe || '/status', 0, 16, true), 'UTF8');
      exit when status is not null;
      -- A shell that died without its status file would be waited for for ever.
      if pg_catalog.clock_timestamp() > frist then
        raise exception 'FOP svarte ikkje' using errcode = '57014';
      end if;
      perform pg_catalog.pg_sleep(0.1);
    end loop;
    status := pg_catalog.btrim(status, E' \n');
    if status = '0' then
      pdf := pg_catalog.pg_read_binary_file(mappe || '/out.pdf');
    else
      utdata := pg_catalog.convert_from(pg_catalog.pg_read_binary_file(mappe || '/fop.log'), 'UTF8');
    end if;
  exception
    when query_canceled then
      -- Unlocked first: a second cancel or a failing clean-up must not leave every later
      -- render waiting on this session's lock.
      perform pg_catalog.pg_advisory_unlock(pg_catalog.hashtext('xep.xml2pdf'));
      execute pg_catalog.format(
        'copy (select 1 where false) to program %L',
        '(cd ' || mappe || ' 2>/dev/null && [ ! -e status ] && [ -s pid ] && p=$(cat pid) && kill -TERM -- -$p'
          || ' && for i in $(seq 50); do kill -0 -- -$p 2>/dev/null || break; sleep 0.1; done;'
          || ' kill -KILL -- -$p 2>/dev/null); rm -rf ' || mappe);
      raise;
    when others then
      perform pg_catalog.pg_advisory_unlock(pg_catalog.hashtext('xep.xml2pdf'));
      execute pg_catalog.format('copy (select 1 where false) to program %L', 'rm -rf ' || mappe);
      raise;
  end;
  perform pg_catalog.pg_advisory_unlock(pg_catalog.hashtext('xep.xml2pdf'));
  execute pg_catalog.format('copy (select 1 where false) to program %L', 'rm -rf ' || mappe);
  if status = '127' then
    raise exception 'FOP finst ikkje på databasetenaren' using errcode = '58P01';
  elsif status <> '0' then
    -- The last lines that say something; the stack frames of a Java error say nothing.
    select pg_catalog.string_agg(x.l, E'\n' order by x.n) into utdata
      from (select u.l, u.n from pg_catalog.unnest(pg_catalog.string_to_array(utdata, E'\n')) with ordinality u(l, n)
             where u.l !~ '^\s' and pg_catalog.btrim(u.l) <> '' order by u.n desc limit 5) x;
    raise exception 'FOP returnerte med feilkode %: %', status, coalesce(utdata, '')
      using errcode = '38000';
  end if;
  return pdf;
end $$;
revoke execute on function xep.xml2pdf(text, text, text, text) from public;
grant execute on function xep.xml2pdf(text, text, text, text) to zylr_brimlex;

reset role;
set role zyl_owner;

-- The article ids a print job passes, in order, duplicates kept.
do $$
begin
  if pg_catalog.to_regtype('zyl_leks_brimlex.artikkel_id_liste_type') is null then
    create domain zyl_leks_brimlex.artikkel_id_liste_type as bigint[];
  end if;
end $$;

-- The next article XML of this session reports its progress through the pipe.
create or replace function xml.progresjon_paa() returns void
language sql
set search_path = pg_catalog, pg_temp as $$
  select pg_catalog.set_config('zyl.xml_progresjon', 'on', false)
$$;

-- The articles as one document, each id's article in list order (an id without one is
-- skipped). With the progress setting on, each article sends its number, percentage
-- and headword to the connection's pipe; the setting is off afterwards (a failure's
-- rollback takes it back too).
create or replace function xml.artiklar2xml(p_id_list zyl_leks_brimlex.artikkel_id_liste_type) returns text
language plpgsql
set search_path = pg_catalog, pg_temp as $$
declare
  progresjon boolean := coalesce(pg_catalog.current_setting('zyl.xml_progresjon', true), '') = 'on';
  dokument text := '<?xml version="1.0" encoding="UTF-8"?><artiklar>';
  talet integer := coalesce(pg_catalog.cardinality(p_id_list), 0);
  pipe text;
  a record;
begin
  if progresjon then
    pipe := zyl_background.get_pipename();
  end if;
  for a in select u.id, u.nr from pg_catalog.unnest(p_id_list::bigint[]) with ordinality u(id, nr) order by u.nr loop
    continue when not exists (select 1 from zyl_leks_brimlex.artikkel x where x.artikkel_id = a.id);
    dokument := dokument || xml.artikkel2xml(a.id);
    if progresjon then
      -- A pipe nobody empties runs out of room: the report is lost, the work goes on.
      begin
        perform dbms_pipe.pack_message(0::numeric), dbms_pipe.pack_message(('Artikkel ' || a.nr || ' av ' || talet)::text),
                dbms_pipe.pack_message(1::numeric), dbms_pipe.pack_message(pg_catalog.round(100.0 * a.nr / talet, 1)),
                dbms_pipe.pack_message(2::numeric), dbms_pipe.pack_message(coalesce(formater.artikkel_oppslag(a.id), '')::text);
        perform dbms_pipe.send_message(pipe, 0);
      exception when others then
        perform dbms_pipe.reset_buffer();
      end;
    end if;
  end loop;
  perform pg_catalog.set_config('zyl.xml_progresjon', '', false);
  return dokument || '</artiklar>';
end $$;
revoke execute on function xml.artiklar2xml(zyl_leks_brimlex.artikkel_id_liste_type) from public;
grant execute on function xml.progresjon_paa() to zylr_brimlex;
grant execute on function xml.artiklar2xml(zyl_leks_brimlex.artikkel_id_liste_type) to zylr_brimlex;

reset role;
