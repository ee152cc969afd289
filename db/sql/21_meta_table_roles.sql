-- Enables the roles a user needs to open one metadata table. Tables carry no roles of
-- their own yet, so this enables the application roles the session user has, as the
-- application does at logon.
create or replace function zyl_role_admin.enable_roles_for_meta_table(p_tabell_id numeric)
returns void
language plpgsql
set search_path = pg_catalog
as $$
begin
  perform zyl_role_admin.enable_roles_for_meta_appl();
end $$;

grant execute on function zyl_role_admin.enable_roles_for_meta_table(numeric) to zyl_brukar;
