-- database: postgres
-- Roles and the database itself, made once. No role made here can log on: logins with
-- known passwords belong to the local instance alone (db/local/logins.sql).
--
-- zyl_owner owns the project's schemas and every object in them, so routines that run
-- with their owner's rights borrow only what that role holds. zyl_brukar holds what an
-- ordinary user of the program needs; zyl_forvaltar writes the metadata and the stored
-- program and package files. developer and zylr_lokaladm are the application roles the
-- program enables.

do $$
declare
  r text;
begin
  foreach r in array array['zyl_owner', 'zyl_brukar', 'zyl_forvaltar', 'developer', 'zylr_lokaladm'] loop
    if not exists (select 1 from pg_roles where rolname = r) then
      execute format('create role %I nologin', r);
    end if;
  end loop;
end $$;

-- The session routines tell a waiting user who blocks them.
grant pg_read_all_stats to zyl_owner;

-- db/setup names the database (psql variable dbname): the demo's or the tests' own.
select format('create database %I template template0 encoding ''UTF8'' locale_provider icu icu_locale ''nb-NO'' locale ''C.UTF-8''', :'dbname')
 where not exists (select 1 from pg_database where datname = :'dbname')
\gexec

grant create on database :"dbname" to zyl_owner;
alter database :"dbname" set datestyle = 'ISO, DMY';
alter database :"dbname" set zyl.shared_schemas = 'zyl_metadata, public, oracle';
alter database :"dbname" set search_path = "$user", zyl_metadata, public, oracle;
-- The program declares a cursor to show a result's first screen at once and fetches the
-- rest as the user scrolls. Planned for a tenth of its rows (the default), a search with
-- many hits sorted by another column hashes and sorts every hit before the first row;
-- and a plan that starts fast carries the cost of all its rows, which switches on JIT
-- compilation (hundreds of ms) for a screen of 100 rows.
alter database :"dbname" set cursor_tuple_fraction = 0.01;
alter database :"dbname" set jit = off;
