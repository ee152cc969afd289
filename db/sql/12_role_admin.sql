-- Enabled application roles. PostgreSQL's SET ROLE takes one role and changes the
-- current user, so a session's enabled set is kept in the setting zyl.enabled_roles
-- (lower-case names joined by ",") and read through zyl_metadata.session_roles, which
-- only lists roles the session user really is a member of. Nothing is enabled at logon.

create schema if not exists zyl_role_admin;

create table if not exists zyl_role_admin.app_role (
  role_name text primary key
);
-- What the role writes, as a refusal names it ("Du har ikkje skriverett på metaordboka").
alter table zyl_role_admin.app_role add column if not exists samling text;
insert into zyl_role_admin.app_role (role_name)
values ('developer'), ('zylr_lokaladm')
on conflict do nothing;

create or replace view zyl_metadata.session_roles as
select upper(r.rolname::text) as role
  from pg_catalog.pg_roles r
 where r.rolname in (select lower(btrim(x))
                       from unnest(string_to_array(current_setting('zyl.enabled_roles', true), ',')) x)
   and pg_catalog.pg_has_role(session_user, r.oid, 'MEMBER')
 order by 1;

-- Replaces the enabled set with the roles named (joined by ",", blanks and case
-- ignored); an empty text disables them all. A role the session user lacks is refused
-- and the set stays as it was.
create or replace function zyl_role_admin.set_roles(roles text) returns void
language plpgsql
set search_path = pg_catalog
as $$
declare
  wanted text[];
  name text;
begin
  select coalesce(array_agg(distinct lower(btrim(x))), '{}')
    into wanted
    from unnest(string_to_array(coalesce(roles, ''), ',')) x
   where btrim(x) <> '';
  foreach name in array wanted loop
    if not exists (select 1 from pg_roles r
                    where r.rolname = name and pg_has_role(session_user, r.oid, 'MEMBER')) then
      raise exception 'role % not granted', upper(name) using errcode = '42704';
    end if;
  end loop;
  perform set_config('zyl.enabled_roles', array_to_string(wanted, ','), false);
end $$;

-- The enabled roles, upper-case, sorted, joined with ", "; empty when none.
create or replace function zyl_role_admin.get_enabled_roles() returns text
language sql stable
set search_path = pg_catalog
as $$
  select coalesce(string_agg(role, ', ' order by role), '') from zyl_metadata.session_roles
$$;

-- Adds every application role the session user has to the enabled set.
create or replace function zyl_role_admin.enable_roles_for_meta_appl() returns void
language plpgsql
set search_path = pg_catalog
as $$
begin
  perform zyl_role_admin.set_roles(
    concat_ws(',',
      nullif(current_setting('zyl.enabled_roles', true), ''),
      (select string_agg(a.role_name, ',')
         from zyl_role_admin.app_role a
         join pg_roles r on r.rolname = a.role_name
        where pg_has_role(session_user, r.oid, 'MEMBER'))));
end $$;

-- Local administrators manage what users share (layouts, defaults, object locks): members
-- of zylr_lokaladm or of the metadata administrators, zyl_forvaltar, whether enabled or not.
create or replace function zyl_role_admin.lokal_administrator() returns boolean
language sql stable
set search_path = pg_catalog, pg_temp
as $$
  select pg_catalog.pg_has_role(session_user, 'zylr_lokaladm', 'MEMBER')
      or pg_catalog.pg_has_role(session_user, 'zyl_forvaltar', 'MEMBER')
$$;

grant usage on schema zyl_role_admin to zyl_brukar;
grant select on zyl_role_admin.app_role to zyl_brukar;
grant execute on all functions in schema zyl_role_admin to zyl_brukar;
grant select on zyl_metadata.session_roles to public;
