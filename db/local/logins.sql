-- database: postgres
-- The logins of the local instance and its tests, with passwords everyone knows: made
-- only here, never on a real server. Their rights come from the roles
-- (zyl_setup.grant_to_logins, db/sql/11_base.sql).

do $$
declare
  l text;
begin
  foreach l in array array['demo', 'zyltest', 'zylgjest', 'zyltest_sql', 'zyltest_les', 'zyltest_nav', 'zyltest_synk', 'zyltest_spesial', 'zyltest_redaktor', 'zyltest_brukar'] loop
    if not exists (select 1 from pg_roles where rolname = l) then
      execute format('create role %I login password %L', l, l);
    end if;
  end loop;
end $$;

-- The navigator's logins work with demo's rights under names of their own.
grant demo to zyltest_nav, zyltest_synk, zyltest_spesial;
