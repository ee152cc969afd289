-- Info texts: an HTML page per object type, application and platform, shown on the
-- search window's "Info" page. Users read them with their own rights.

create schema if not exists zyl_application_info;

create table if not exists zyl_application_info.info_tekst (
  objekt_type integer,
  applikasjon_id integer,
  plattform_id integer,
  html text,
  primary key (objekt_type, applikasjon_id, plattform_id)
);

create or replace function zyl_application_info.get_info(i_object_type integer, i_application_id integer,
                                                         i_platform_id integer) returns text
language sql stable set search_path = pg_catalog, pg_temp as $$
  select t.html from zyl_application_info.info_tekst t
   where t.objekt_type = i_object_type and t.applikasjon_id = i_application_id
     and t.plattform_id = i_platform_id
$$;

-- 1 when the object type has a text for the application and platform, else 0.
create or replace function zyl_application_info.has_info(i_object_type integer, i_application_id integer,
                                                         i_platform_id integer) returns integer
language sql stable set search_path = pg_catalog, pg_temp as $$
  select case when exists (
    select 1 from zyl_application_info.info_tekst t
     where t.objekt_type = i_object_type and t.applikasjon_id = i_application_id
       and t.plattform_id = i_platform_id) then 1 else 0 end
$$;

grant usage on schema zyl_application_info to zyl_brukar;
grant select on zyl_application_info.info_tekst to zyl_brukar;
grant select, insert, update, delete on zyl_application_info.info_tekst to zyl_forvaltar;
grant execute on all functions in schema zyl_application_info to zyl_brukar;
