-- as: superuser
-- One editors' role per collection: its holders write the collection, everyone else with
-- zyl_brukar reads it. Each is an application role with USAGE on its collection's schema
-- (granted where the schema is made), so enabling the roles of a schema enables it. The
-- dictionary's and the card archive's roles are made with their schemas; their rows here
-- only name what they write. Only the local instance's logins get the roles here: on a
-- real server an administrator grants them (db/setup --server prints how).

do $$
declare
  r text;
begin
  foreach r in array array['zylr_setlark', 'zylr_bibliografi', 'zylr_namn_etymologi', 'zylr_metaordbok',
                           'zylr_tagger', 'zylr_namn_kart', 'zylr_system'] loop
    if not exists (select 1 from pg_catalog.pg_roles where rolname = r) then
      execute pg_catalog.format('create role %I nologin', r);
    end if;
  end loop;
end $$;

insert into zyl_role_admin.app_role as a (role_name, samling) values
  ('zylr_setlark', 'setelarkivet'), ('zylr_bibliografi', 'bibliografien'),
  ('zylr_namn_etymologi', 'namneetymologien'), ('zylr_metaordbok', 'metaordboka'), ('zylr_tagger', 'taggaren'),
  ('zylr_namn_kart', 'kartarkivet'), ('zylr_system', 'systemsakene'), ('zylr_brimlex', 'ordboka'),
  ('zylr_namn_kortarkiv', 'kortarkivet'), ('zylr_namn_kortarkiv_ansvarleg', 'kortarkivet'),
  ('developer', 'omsetjingane')
on conflict (role_name) do update set samling = excluded.samling where a.samling is distinct from excluded.samling;

-- The demo login and the tests' writing logins edit every collection.
select zyl_setup.grant_to_logins('zylr_setlark, zylr_bibliografi, zylr_namn_etymologi, zylr_metaordbok, zylr_tagger,'
                                 ' zylr_namn_kart, zylr_system', 'demo', 'zyltest');
