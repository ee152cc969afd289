-- as: superuser
-- The place-name card archive's roles: its staff hold zylr_namn_kortarkiv beside
-- zyl_brukar; those who follow the cards' history also hold zylr_namn_kortarkiv_ansvarleg.
-- Only the local instance's logins get them here.

do $$
begin
  if not exists (select 1 from pg_catalog.pg_roles where rolname = 'zylr_namn_kortarkiv') then
    create role zylr_namn_kortarkiv nologin;
  end if;
  if not exists (select 1 from pg_catalog.pg_roles where rolname = 'zylr_namn_kortarkiv_ansvarleg') then
    create role zylr_namn_kortarkiv_ansvarleg nologin;
  end if;
end $$;

insert into zyl_role_admin.app_role (role_name)
values ('zylr_namn_kortarkiv'), ('zylr_namn_kortarkiv_ansvarleg')
on conflict do nothing;

select zyl_setup.grant_to_logins('zylr_namn_kortarkiv', 'demo', 'zyltest');
select zyl_setup.grant_to_logins('zylr_namn_kortarkiv_ansvarleg', 'demo');
