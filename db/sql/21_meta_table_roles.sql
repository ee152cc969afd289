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

-- The same with a choice: true adds the roles to the enabled set, false makes them the
-- whole set.
create or replace function zyl_role_admin.enable_roles_for_meta_table(p_tabell_id numeric, p_legg_til boolean)
returns void
language plpgsql
set search_path = pg_catalog
as $$
begin
  if p_legg_til then
    perform zyl_role_admin.enable_roles_for_meta_appl();
  else
    perform zyl_role_admin.set_roles('');
    perform zyl_role_admin.enable_roles_for_meta_appl();
  end if;
end $$;

grant execute on function zyl_role_admin.enable_roles_for_meta_table(numeric, boolean) to zyl_brukar;
