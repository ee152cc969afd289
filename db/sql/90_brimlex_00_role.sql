-- as: superuser
-- The dictionary's own role: its editors hold it beside zyl_brukar. Only the local
-- instance's logins get it here.

do $$
begin
  if not exists (select 1 from pg_catalog.pg_roles where rolname = 'zylr_brimlex') then
    create role zylr_brimlex nologin;
  end if;
end $$;

select zyl_setup.grant_to_logins('zylr_brimlex', 'demo', 'zyltest', 'zyltest_redaktor');
