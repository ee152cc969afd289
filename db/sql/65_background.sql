-- zyl_background: the pipe through which long server-side work reports its progress to
-- the client that started it. The name is fixed per connection, so a listener and the
-- work on that connection agree on it without passing it around; the backend's start
-- time (in UTC, so a changed time zone keeps the name) keeps a later connection that
-- gets the same process id from reading a crashed client's leftovers. orafce keeps only
-- a few pipes, so whoever starts the work removes the pipe when it ends.
--
-- Nobody but this schema's owner calls orafce's pipes (db/sql/11_base.sql revokes them):
-- they are not transactional, so a text run as someone else (a stored list, say) could
-- otherwise pass on what that reader may read, or fill the server's few pipes. The
-- routines below serve each caller its own pipe alone: the pipe of the caller's
-- connection, or, for reading, that of a live connection of the same login (the
-- listener reads on a connection apart from the work's). The name ends in a part nobody
-- works out from the process id and start alone (a key made at installation, read only
-- here).

create schema if not exists zyl_background;

create table if not exists zyl_background.pipe_key (
  id integer primary key check (id = 1),
  key uuid not null default pg_catalog.gen_random_uuid()
);
insert into zyl_background.pipe_key (id) values (1) on conflict (id) do nothing;
revoke all on zyl_background.pipe_key from public;

-- The turn of open_pipe: its one row is locked while one session counts and makes, so
-- two cannot both take the last pipe. No one else may read the table, so no one else can
-- hold the turn.
create table if not exists zyl_background.tur (
  tur integer primary key check (tur = 1)
);
insert into zyl_background.tur (tur) values (1) on conflict (tur) do nothing;
revoke all on zyl_background.tur from public;

drop function if exists zyl_background.pipes_i_bruk();

-- The pipe name of a backend of this database.
create or replace function zyl_background.pipenamn(p_pid integer, p_start timestamptz) returns text
language sql stable security definer
set search_path = pg_catalog, pg_temp
as $$
  select 'zyl_bg_' || pg_catalog.current_database() || '_' || p_pid || '_'
         || pg_catalog.md5(p_pid || '/' || pg_catalog.to_char(p_start at time zone 'UTC', 'YYYYMMDDHH24MISSUS')
                           || '/' || k.key)
    from zyl_background.pipe_key k
   where k.id = 1
$$;

create or replace function zyl_background.get_pipename() returns text
language sql stable security definer
set search_path = pg_catalog, pg_temp
as $$
  select zyl_background.pipenamn(a.pid, a.backend_start)
    from pg_catalog.pg_stat_activity a
   where a.pid = pg_catalog.pg_backend_pid()
$$;

-- Whether the pipe is one of a live connection of the caller's login to this database.
create or replace function zyl_background.eigen_pipe(p_pipe text) returns boolean
language sql stable security definer
set search_path = pg_catalog, pg_temp
as $$
  select coalesce(p_pipe ~ '_[0-9]{1,9}_[0-9a-f]{32}$', false)
         and exists (select 1 from pg_catalog.pg_stat_activity a
                      where a.pid = pg_catalog.split_part(p_pipe, '_', -2)::integer
                        and a.datname = pg_catalog.current_database()
                        and a.usename = session_user
                        and zyl_background.pipenamn(a.pid, a.backend_start) = p_pipe)
$$;

create or replace function zyl_background.finst(p_pipe text) returns boolean
language sql stable security definer
set search_path = pg_catalog, pg_temp
as $$
  select exists (select 1 from dbms_pipe.db_pipes d where d.name = p_pipe)
$$;

-- orafce holds 30 pipes and 30 kB for them and their messages, for the whole server. A
-- 31st pipe hangs the backend that asks for it (and with it orafce for everyone), so the
-- last few are left to pipes made otherwise; a pipe holds at most this many unread
-- messages, so a reader that went away keeps a few hundred bytes, not all of it.
create or replace function zyl_background.max_pipes() returns integer
language sql immutable
set search_path = pg_catalog, pg_temp
as $$ select 25 $$;
create or replace function zyl_background.max_meldingar() returns integer
language sql immutable
set search_path = pg_catalog, pg_temp
as $$ select 10 $$;
-- How long open_pipe waits for its turn.
create or replace function zyl_background.ventetid() returns text
language sql immutable
set search_path = pg_catalog, pg_temp
as $$ select '10s'::text $$;

-- Every progress pipe of a connection that has gone goes, whoever made it, with its
-- unread messages. A progress pipe names its database and backend; it is left over once
-- no backend of that database has its process id, or, in this database, the backend with
-- the id has a later start.
--
-- A transaction reads the server's activity once and keeps what it read, and a report
-- waiting for room (or an open waiting for memory) runs in one for as long as it waits:
-- read as it was, every connection started since would look gone and lose its pipe with
-- the reports in it, and its later reports would find no pipe. So the pipes are listed
-- first and the activity read afresh after: a pipe's backend had started before its pipe
-- was made, and is in the reading if it still runs.
create or replace function zyl_background.fjern_forlatne() returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp
as $$
declare
  gammal text;
  pipes text[];
begin
  select pg_catalog.array_agg(d.name::text) into pipes from dbms_pipe.db_pipes d;
  perform pg_catalog.pg_stat_clear_snapshot();
  for gammal in
    select p.name
      from (select d.name,
                   pg_catalog.regexp_match(d.name, '^zyl_bg_(.*)_([0-9]{1,9})_[0-9a-f]{32}$') as del
              from pg_catalog.unnest(pipes) d(name)) p
     where p.del is not null
       and not exists (
         select 1 from pg_catalog.pg_stat_activity a
          where a.pid = p.del[2]::integer and a.datname = p.del[1]
            and (a.datname <> pg_catalog.current_database()
                 or zyl_background.pipenamn(a.pid, a.backend_start) = p.name))
  loop
    perform dbms_pipe.remove_pipe(gammal);
  end loop;
end $$;

-- The connection's pipe, made anew: a pipe of the name goes first, and so does every
-- progress pipe of a connection that has gone. Called before the work and its listener
-- start; returns the name. The turn is a row lock of a sub-block that is rolled back once
-- the pipe is made (the pipe stays: pipes are not transactional), so the caller's
-- transaction does not keep it. When orafce's memory is full (other jobs' unread
-- reports), the open waits for room as long as it would for its turn, without the turn.
create or replace function zyl_background.open_pipe() returns text
language plpgsql security definer
set search_path = pg_catalog, pg_temp
as $$
declare
  pipe text := zyl_background.get_pipename();
  ventetid text := pg_catalog.current_setting('lock_timeout');
  frist timestamptz := pg_catalog.clock_timestamp() + zyl_background.ventetid()::interval;
  laga boolean := false;
  talet integer;
begin
  -- What a job cancelled in the middle of a report had packed is not the next one's.
  perform dbms_pipe.reset_buffer();
  -- A report waits for its reader: if the program goes meanwhile, the server finds its
  -- connection gone within this time and ends the work rather than waiting for ever. For
  -- the rest of the session, so the work's own statements have it.
  perform pg_catalog.set_config('client_connection_check_interval', '5s', false);
  loop
    begin
      perform pg_catalog.set_config('lock_timeout', zyl_background.ventetid(), true);
      perform 1 from zyl_background.tur t where t.tur = 1 for update;
      perform pg_catalog.set_config('lock_timeout', ventetid, true);
      perform dbms_pipe.remove_pipe(pipe);
      perform zyl_background.fjern_forlatne();
      select pg_catalog.count(*)::integer into talet from dbms_pipe.db_pipes;
      if talet >= zyl_background.max_pipes() then
        raise exception 'Tenaren har ingen ledige meldingsrøyr for framdrift (% i bruk); prøv igjen når andre bakgrunnsjobbar er ferdige',
          talet using errcode = '53000';
      end if;
      begin
        perform dbms_pipe.create_pipe(pipe, zyl_background.max_meldingar(), true);
        laga := true;
      exception when out_of_memory then
        if pg_catalog.clock_timestamp() >= frist then
          raise exception 'Tenaren har ikkje minne att til meldingsrøyr for framdrift; prøv igjen når andre bakgrunnsjobbar er ferdige'
            using errcode = '53200', detail = sqlerrm;
        end if;
      end;
      raise exception using errcode = 'ZB001';
    exception
      when sqlstate 'ZB001' then
        null;
      when lock_not_available then
        raise exception 'Andre bakgrunnsjobbar opnar meldingsrøyr no; prøv igjen' using errcode = '55P03';
    end;
    exit when laga;
    perform pg_catalog.pg_sleep(0.05);
  end loop;
  return pipe;
end $$;

-- The connection's pipe goes, with its unread messages.
create or replace function zyl_background.close_pipe() returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp
as $$
declare
  pipe text := zyl_background.get_pipename();
begin
  if zyl_background.finst(pipe) then
    perform dbms_pipe.remove_pipe(pipe);
  end if;
end $$;

-- The message being put together in this connection, item by item, as orafce packs it.
create or replace function zyl_background.pack_message(p_verdi numeric) returns void
language sql security definer set search_path = pg_catalog, pg_temp
as $$ select dbms_pipe.pack_message(p_verdi) $$;
create or replace function zyl_background.pack_message(p_verdi text) returns void
language sql security definer set search_path = pg_catalog, pg_temp
as $$ select dbms_pipe.pack_message(p_verdi) $$;
create or replace function zyl_background.pack_message(p_verdi date) returns void
language sql security definer set search_path = pg_catalog, pg_temp
as $$ select dbms_pipe.pack_message(p_verdi) $$;
create or replace function zyl_background.pack_message(p_verdi timestamptz) returns void
language sql security definer set search_path = pg_catalog, pg_temp
as $$ select dbms_pipe.pack_message(p_verdi) $$;
create or replace function zyl_background.pack_message(p_verdi bytea) returns void
language sql security definer set search_path = pg_catalog, pg_temp
as $$ select dbms_pipe.pack_message(p_verdi) $$;
create or replace function zyl_background.reset_buffer() returns void
language sql security definer set search_path = pg_catalog, pg_temp
as $$ select dbms_pipe.reset_buffer() $$;

-- Sends the packed message into the connection's own pipe: 0 when it went, 1 when the
-- pipe was never opened (a send makes no pipe; the packed items go). A report is never
-- lost for want of room: while the pipe holds its most unread messages or orafce's memory
-- is full (every database's pipes share it), the sender waits for a reader to make room,
-- giving back the pipes of connections that went meanwhile; only a cancel of the work
-- ends the wait, and it takes the packed items along.
create or replace function zyl_background.send_message() returns integer
language plpgsql security definer
set search_path = pg_catalog, pg_temp
as $$
declare
  pipe text := zyl_background.get_pipename();
  runde integer := 0;
begin
  if not zyl_background.finst(pipe) then
    perform dbms_pipe.reset_buffer();
    return 1;
  end if;
  -- Every message ends in a record item, which no caller packs: a message of no items
  -- would be read past its end (orafce gives the bytes behind it as the first item's type).
  perform dbms_pipe.pack_message(row(0));
  -- orafce keeps the packed message when it cannot take it, for the next try.
  if dbms_pipe.send_message(pipe, 0) = 0 then
    return 0;
  end if;
  begin
    loop
      runde := runde + 1;
      if runde % 50 = 0 then
        perform zyl_background.fjern_forlatne();
      end if;
      perform pg_catalog.pg_sleep(0.02);
      exit when dbms_pipe.send_message(pipe, 0) = 0;
    end loop;
  exception when query_canceled or others then
    perform dbms_pipe.reset_buffer();
    raise;
  end;
  return 0;
end $$;

-- The next message of a pipe of the caller's login, item by item in order and ended by a
-- row of type 0; no row when none waits, or when the pipe is not the caller's or not open
-- (a read makes no pipe). An item of a type not read here ends the rows (its row has only
-- the type): the rest of that message cannot be read in order.
create or replace function zyl_background.receive_message(p_pipe text)
returns table (type integer, nummer numeric, tekst text, dato date, tid timestamp, bytar bytea)
language plpgsql security definer
set search_path = pg_catalog, pg_temp
as $$
begin
  if not zyl_background.eigen_pipe(p_pipe) or not zyl_background.finst(p_pipe)
     or dbms_pipe.receive_message(p_pipe, 0) <> 0 then
    return;
  end if;
  loop
    type := dbms_pipe.next_item_type();
    -- The record item send_message ends every message in.
    if type = 24 then
      type := 0;
    end if;
    nummer := null;
    tekst := null;
    dato := null;
    tid := null;
    bytar := null;
    case type
      when 9 then nummer := dbms_pipe.unpack_message_number();
      when 11 then tekst := dbms_pipe.unpack_message_text();
      when 12 then dato := dbms_pipe.unpack_message_date();
      when 13 then tid := dbms_pipe.unpack_message_timestamp()::timestamp;
      when 23 then bytar := dbms_pipe.unpack_message_bytea();
      else
        return next;
        return;
    end case;
    return next;
  end loop;
end $$;

revoke all on all functions in schema zyl_background from public;
grant usage on schema zyl_background to zyl_brukar;
grant execute on function zyl_background.get_pipename(), zyl_background.open_pipe(), zyl_background.close_pipe(),
  zyl_background.max_meldingar(), zyl_background.pack_message(numeric), zyl_background.pack_message(text),
  zyl_background.pack_message(date), zyl_background.pack_message(timestamptz), zyl_background.pack_message(bytea),
  zyl_background.reset_buffer(), zyl_background.send_message(), zyl_background.receive_message(text)
  to zyl_brukar;
