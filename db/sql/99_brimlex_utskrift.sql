-- as: superuser
-- Printing articles: their XML in a given order with progress through the connection's
-- pipe, and a renderer on the database server that turns it into PDF with one of the
-- stored XSL-FO style sheets and FOP. Nothing here commits.
--
-- The renderer runs as zyl_xep, a role without login that no one is granted: it holds
-- only the right to start server programs and owns only its schema, whose relations no
-- one else reaches. No text of the caller reaches a command line or a path: the style
-- sheet is looked up by key, a job directory is named by a sequence number. Job
-- directories lie in zyl_xep beside the data directory (../zyl_xep from every backend's
-- working directory, mode 0700), a folder per database, so nothing of a render is in
-- the data directory; what a render reads back from its job (status, PDF, FOP's log) comes through COPY FROM PROGRAM.

do $$
begin
  if not exists (select 1 from pg_catalog.pg_roles where rolname = 'zyl_xep') then
    create role zyl_xep nologin;
  end if;
end $$;
grant pg_execute_server_program to zyl_xep;
revoke execute on function pg_catalog.pg_read_binary_file(text),
                           pg_catalog.pg_read_binary_file(text, bigint, bigint, boolean) from zyl_xep;

-- Job directories of earlier versions lay in the data directory.
do $$
begin
  if exists (select 1 from pg_catalog.pg_ls_dir('.') d where d = 'zyl_xep') then
    copy (select 1 where false) to program 'rm -rf -- zyl_xep';
  end if;
end $$;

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

-- The renderers' turn: its one row is locked for as long as a render runs.
create table if not exists xep.tur (
  tur integer primary key check (tur = 1)
);
insert into xep.tur (tur) values (1) on conflict (tur) do nothing;

-- What a render reads back from its job directory, a line a row. Rows are written only
-- inside a render's sub-block, which is always rolled back, so none is ever committed.
create table if not exists xep.utdata (
  linje text
);

revoke all on xep.stilark, xep.tur, xep.utdata, xep.seq_jobb from public;

-- A cancel or termination of a backend reaches its whole process group, so also the
-- shell of a program it runs: that shell ignores both and ends its work (a job started
-- gets its watchdog), and the render raises the cancel where it checks for one. What the
-- shell starts ignores them too, so a job's FOP is ended with KILL.
create or replace function xep.utan_avbrot() returns text
language sql immutable
set search_path = pg_catalog, pg_temp as $$
select E'trap "" INT TERM\n'::text
$$;
revoke execute on function xep.utan_avbrot() from public;

-- The lines a program writes; the table is left empty.
create or replace function xep.les(p_program text) returns text[]
language plpgsql
set search_path = pg_catalog, pg_temp as $$
declare
  linjer text[];
begin
  execute pg_catalog.format('copy xep.utdata (linje) from program %L', xep.utan_avbrot() || p_program);
  select pg_catalog.array_agg(u.linje) into linjer from xep.utdata u;
  delete from xep.utdata;
  return coalesce(linjer, '{}');
end $$;
revoke execute on function xep.les(text) from public;

-- Shell functions of the renderer's programs (no single quote in them: the watchdog gets
-- them quoted), run from the database's folder of jobs. slutt ends job $1:
-- its FOP (the process group in the file pid) unless it is done, then its directory. The
-- process itself is ended too: before it makes its group it has started nothing. (The
-- shell's kill takes the signal after -s: "-KILL --" is an error to it.)
-- vakt watches the backend of job $1 (pid and start time in the file backend) and ends
-- the job once that backend is gone; it leaves when the directory goes.
create or replace function xep.skalfunksjonar() returns text
language sql immutable
set search_path = pg_catalog, pg_temp as $sh$
select $$
slutt() {
  if [ ! -e "$1/status" ] && [ -s "$1/pid" ]; then
    p=$(cat "$1/pid")
    kill -s KILL -- -$p 2>/dev/null
    kill -s KILL $p 2>/dev/null
    for i in 1 2 3 4 5 6 7 8 9 10; do kill -s 0 -- -$p 2>/dev/null || break; sleep 0.2; done
  fi
  rm -rf -- "$1"
}
vakt() {
  read b s < "$1/backend"
  while [ -d "$1" ]; do
    if [ "$(sed "s/.*) //" /proc/$b/stat 2>/dev/null | cut -d" " -f20)" != "$s" ]; then
      slutt "$1"
      return
    fi
    sleep 1
  done
}
$$::text
$sh$;
revoke execute on function xep.skalfunksjonar() from public;

-- This database's folder of jobs under ../zyl_xep: the databases of one instance render
-- side by side, and each ends only the jobs it left.
create or replace function xep.jobbmappe() returns text
language sql stable
set search_path = pg_catalog, pg_temp as $$
select '../zyl_xep/' || d.oid from pg_catalog.pg_database d where d.datname = pg_catalog.current_database()
$$;
revoke execute on function xep.jobbmappe() from public;

-- Runs a program of the renderer from this database's folder of jobs with its shell functions.
create or replace function xep.koeyr(p_program text) returns void
language plpgsql
set search_path = pg_catalog, pg_temp as $$
begin
  execute pg_catalog.format('copy (select 1 where false) to program %L',
                            xep.utan_avbrot() || xep.skalfunksjonar() || E'\ncd ' || xep.jobbmappe() || E' 2>/dev/null || exit 0\n' || p_program);
end $$;
revoke execute on function xep.koeyr(text) from public;

-- p_logger is accepted and ignored: progress of a render is not reported. One render
-- runs at a time on the server; another waits up to 60 s for its turn. FOP gets five
-- minutes. Only the dictionary's editors render, also when a routine of the owner's (a
-- report) calls for them: the turn is theirs.
create or replace function xep.xml2pdf(p_xml text, p_url text, p_config text, p_logger text)
returns bytea
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  ark text;
  fo text;
  jobb bigint;
  mappe text;
  status text;
  pdf bytea;
  utdata text;
  feil_tilstand text;
  feil_tekst text;
  feil_detalj text;
  gjort boolean := false;
  avsluttingar integer := 0;
  avbrot text;
  frist timestamptz;
  ventetid text := pg_catalog.current_setting('lock_timeout');
begin
  if not pg_catalog.pg_has_role(session_user, 'zylr_brimlex', 'MEMBER') then
    raise exception 'Berre redaktørane av ordboka (zylr_brimlex) kan lage PDF på tenaren' using errcode = '42501';
  end if;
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

  -- The turn is a row lock of this sub-block, which is rolled back when the render ends:
  -- held for the render, not for the caller's transaction.
  begin
    perform pg_catalog.set_config('lock_timeout', '60s', true);
    perform 1 from xep.tur t where t.tur = 1 for update;
    perform pg_catalog.set_config('lock_timeout', ventetid, true);
    -- With the turn no other render runs: a job left is one whose backend went without
    -- ending it, and its FOP may still run.
    perform xep.koeyr('for j in *; do [ -d "$j" ] && slutt "$j"; done; exit 0');

    jobb := pg_catalog.nextval('xep.seq_jobb');
    mappe := xep.jobbmappe() || '/' || jobb;
    -- The job ends whatever moment a cancel lands at. A cancel reaches the shell of each
    -- program too: one that lands before the shell ignores it ends that shell, so the
    -- program fails while the cancel is pending, and the backend raises the cancel at its
    -- next statement, a handler's included. (The server signals the backend and then its
    -- process group, so one cancel may be raised twice.) So the render and the end of its
    -- job run in a block that keeps such a cancel and ends the job once more, and that
    -- block in one that keeps a cancel its handler raises; what went wrong is raised once
    -- the job is gone. A cancel that lands with another error or once the result is read
    -- is what the caller asked for. Still this render's turn: the next one starts once
    -- this FOP is gone.
    <<avslutning>>
    loop
      begin
        loop
          begin
            if not gjort then
              gjort := true;
              begin
                -- The job records its backend. FOP runs in a process group of its own, so a
                -- cancel or the watchdog reaches it and nothing else; the status file appears
                -- when it is done. Its process writes its pid before it starts FOP, so a job
                -- ended before that (its directory gone) never starts it. The watchdog works
                -- from the database's folder of jobs, never inside the job.
                execute pg_catalog.format(
                  'copy (select %L) to program %L',
                  pg_catalog.translate(pg_catalog.encode(pg_catalog.convert_to(fo, 'UTF8'), 'base64'), E'\n', ''),
                  xep.utan_avbrot() || xep.skalfunksjonar()
                    || E'\numask 077 && mkdir -p ' || xep.jobbmappe() || ' && chmod 0700 ../zyl_xep ' || xep.jobbmappe()
                    || ' && cd ' || xep.jobbmappe() || ' && mkdir ' || jobb
                    || ' && base64 -d > ' || jobb || '/in.fo && echo ' || pg_catalog.pg_backend_pid()
                    || ' "$(sed "s/.*) //" /proc/' || pg_catalog.pg_backend_pid() || '/stat | cut -d" " -f20)" > ' || jobb
                    || E'/backend || exit 1\n'
                    || '(cd ' || jobb || ' && exec sh -c "echo \$\$ > pid && HOME=\"\$PWD\" exec setsid sh -c '
                    || '''timeout -s KILL --foreground 300 fop -fo in.fo -pdf out.pdf'
                    || ' > fop.log 2>&1; echo \$? > status.tmp; mv status.tmp status''") < /dev/null > /dev/null 2>&1 &'
                    || E'\n'
                    || 'setsid sh -c ''' || xep.skalfunksjonar() || E'\nvakt ' || jobb || ''' < /dev/null > /dev/null 2>&1 &');
                frist := pg_catalog.clock_timestamp() + interval '320 seconds';
                loop
                  status := (xep.les('cat ' || mappe || '/status 2>/dev/null; exit 0'))[1];
                  exit when status is not null;
                  -- A shell that died without its status file would be waited for for ever.
                  if pg_catalog.clock_timestamp() > frist then
                    raise exception 'FOP svarte ikkje' using errcode = '57014';
                  end if;
                  perform pg_catalog.pg_sleep(0.1);
                end loop;
                status := pg_catalog.btrim(status, E' \n');
                if status = '0' then
                  pdf := pg_catalog.decode(pg_catalog.array_to_string(xep.les('base64 -w 0 ' || mappe || '/out.pdf'), ''), 'base64');
                else
                  utdata := pg_catalog.convert_from(pg_catalog.decode(pg_catalog.array_to_string(
                              xep.les('base64 -w 0 ' || mappe || '/fop.log'), ''), 'base64'), 'UTF8');
                end if;
              exception
                when query_canceled or others then
                  get stacked diagnostics feil_tilstand = returned_sqlstate, feil_tekst = message_text,
                                          feil_detalj = pg_exception_detail;
              end;
            end if;
            perform xep.koeyr('slutt ' || jobb || '; exit 0');
            exit avslutning;
          exception
            when query_canceled then
              avbrot := coalesce(avbrot, sqlerrm);
            when external_routine_exception then
              -- A program that keeps failing is not a cancel.
              avsluttingar := avsluttingar + 1;
              if avsluttingar >= 10 then
                raise;
              end if;
          end;
        end loop;
      exception
        when query_canceled then
          avbrot := coalesce(avbrot, sqlerrm);
      end;
    end loop;
    if avbrot is not null and feil_tilstand is distinct from '57014' then
      feil_tilstand := '57014';
      feil_tekst := avbrot;
      feil_detalj := null;
    end if;
    if feil_tilstand is not null then
      raise exception '%', feil_tekst using errcode = feil_tilstand, detail = coalesce(feil_detalj, '');
    end if;
    -- The render gives its turn back; the variables keep what it made.
    raise exception using errcode = 'ZX001';
  exception
    when sqlstate 'ZX001' then
      null;
    when lock_not_available then
      raise exception 'Ein annan PDF-generering går på tenaren; prøv igjen' using errcode = '55P03';
  end;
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
  a record;
begin
  for a in select u.id, u.nr from pg_catalog.unnest(p_id_list::bigint[]) with ordinality u(id, nr) order by u.nr loop
    continue when not exists (select 1 from zyl_leks_brimlex.artikkel x where x.artikkel_id = a.id);
    dokument := dokument || xml.artikkel2xml(a.id);
    if progresjon then
      -- A full pipe holds the work until its reader makes room; one the connection never
      -- opened takes nothing, and the work goes on.
      perform zyl_background.pack_message(0::numeric), zyl_background.pack_message(('Artikkel ' || a.nr || ' av ' || talet)::text),
              zyl_background.pack_message(1::numeric), zyl_background.pack_message(pg_catalog.round(100.0 * a.nr / talet, 1)),
              zyl_background.pack_message(2::numeric), zyl_background.pack_message(coalesce(formater.artikkel_oppslag(a.id), '')::text);
      perform zyl_background.send_message();
    end if;
  end loop;
  perform pg_catalog.set_config('zyl.xml_progresjon', '', false);
  return dokument || '</artiklar>';
end $$;
revoke execute on function xml.artiklar2xml(zyl_leks_brimlex.artikkel_id_liste_type) from public;
grant execute on function xml.progresjon_paa() to zylr_brimlex;
grant execute on function xml.artiklar2xml(zyl_leks_brimlex.artikkel_id_liste_type) to zylr_brimlex;

reset role;
