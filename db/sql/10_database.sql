-- database: postgres
-- Roles and the database itself, made once.

do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'developer') then
    create role developer nologin;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'zylr_lokaladm') then
    create role zylr_lokaladm nologin;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'demo') then
    create role demo login password 'demo';
  end if;
  if not exists (select 1 from pg_roles where rolname = 'zyltest') then
    create role zyltest login password 'zyltest';
  end if;
end $$;

grant developer, zylr_lokaladm to demo;
grant developer, zylr_lokaladm to zyltest;

select 'create database zylvard template template0 encoding ''UTF8'' locale_provider icu icu_locale ''nb-NO'' locale ''C.UTF-8'''
 where not exists (select 1 from pg_database where datname = 'zylvard')
\gexec

alter database zylvard set datestyle = 'ISO, DMY';
alter database zylvard set zyl.shared_schemas = 'zyl_metadata, public, oracle';
alter database zylvard set search_path = "$user", zyl_metadata, public, oracle;
