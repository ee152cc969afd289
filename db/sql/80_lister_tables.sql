-- The list catalogue: directories, lists and shortcuts, the objects of picked lists and
-- the pick lists of the property dialogs. Clients read these tables directly and change
-- them only through lister__pakke (81), except the report table.
-- User names are kept in lower case, as the roles are, so that the client's plain
-- comparison "usr = user" finds the logon user's rows.

create sequence if not exists zyl_metadata.lister__seq start with 1000;

create table if not exists zyl_metadata.lister__brukarar (
  usr varchar(128) primary key check (usr = lower(usr)),
  namn varchar(200) not null
);

create table if not exists zyl_metadata.lister__grupper (
  gruppe_id integer primary key,
  gruppe varchar(200) not null
);

create table if not exists zyl_metadata.lister__brukar_gruppe (
  gruppe_id integer not null references zyl_metadata.lister__grupper on delete cascade,
  usr varchar(128) not null references zyl_metadata.lister__brukarar on delete cascade,
  primary key (gruppe_id, usr)
);

-- Modes: 1 private, 2 group reads, 3 group writes, 4 all read, 5 all write (see the
-- rights functions of lister__pakke).
create table if not exists zyl_metadata.lister__modus (
  modus_id integer primary key,
  modus varchar(100) not null
);

create table if not exists zyl_metadata.lister__katalogtyper (
  katalogtype varchar(30) primary key
);

-- The catalogue root is directory 0, its own parent.
create table if not exists zyl_metadata.lister__katalog (
  katalog_id integer primary key,
  forelder_id integer not null references zyl_metadata.lister__katalog on delete cascade,
  namn varchar(200) not null,
  usr varchar(128) not null check (usr = lower(usr)),
  gruppe_id integer references zyl_metadata.lister__grupper on delete set null,
  modus integer references zyl_metadata.lister__modus,
  ekspandert varchar(1),
  katalogtype varchar(30) references zyl_metadata.lister__katalogtyper,
  oppretta timestamp(0) not null,
  endra timestamp(0) not null
);
create index if not exists lister__katalog_forelder on zyl_metadata.lister__katalog (forelder_id);
-- One recently-used and one navigator directory per user.
create unique index if not exists lister__katalog_spesiell
  on zyl_metadata.lister__katalog (usr, katalogtype)
  where katalogtype in ('SIST_AKSESSERT', 'NAVIGATOR');

create table if not exists zyl_metadata.lister__liste (
  liste_id integer primary key,
  katalog_id integer not null references zyl_metadata.lister__katalog on delete cascade,
  namn varchar(200) not null,
  usr varchar(128) not null check (usr = lower(usr)),
  gruppe_id integer references zyl_metadata.lister__grupper on delete set null,
  modus integer references zyl_metadata.lister__modus,
  tabell_id integer,
  sporring text,
  kommentar text,
  snarvegtype varchar(20) check (snarvegtype in ('LISTE', 'KATALOG', 'SOKJESKJEMA')),
  -- A shortcut goes with its target.
  snarveg_til_liste_id integer references zyl_metadata.lister__liste on delete cascade,
  snarveg_til_katalog_id integer references zyl_metadata.lister__katalog on delete cascade,
  oppretta timestamp(0) not null,
  endra timestamp(0) not null,
  brukardata text,
  check (snarvegtype is distinct from 'LISTE' or snarveg_til_liste_id is not null),
  check (snarvegtype is distinct from 'KATALOG' or snarveg_til_katalog_id is not null),
  check (snarvegtype is distinct from 'SOKJESKJEMA' or tabell_id is not null)
);
create index if not exists lister__liste_katalog on zyl_metadata.lister__liste (katalog_id);

create table if not exists zyl_metadata.lister__listedata (
  liste_id integer not null references zyl_metadata.lister__liste on delete cascade,
  tabell_id integer not null,
  objekt_id integer not null,
  usr varchar(128),
  gruppe_id integer,
  modus integer,
  sortering integer not null default -1,
  xpos integer not null default -1,
  ypos integer not null default -1,
  primary key (liste_id, tabell_id, objekt_id)
);

create table if not exists zyl_metadata.rapporter__rapport (
  item_id integer primary key default nextval('zyl_metadata.lister__seq'),
  folder_id integer not null references zyl_metadata.lister__katalog on delete cascade,
  item_name varchar(200) not null,
  skjema_navn varchar(128),
  tabell_navn varchar(128),
  usr varchar(128),
  modus integer,
  gruppe_id integer
);

-- The rights of the catalogue, for U = the logon user in lower case, a NULL mode counting
-- as 1 (private). Readable: U owns the row, or everyone reads (4, 5), or the group reads
-- (2, 3) and U is a member. Writable: U owns it, or the group writes (3) and U is a member,
-- or everyone writes (5). Plain SQL without their own settings, so that the policies below
-- inline them; every name is qualified, since they run with the caller's search path.
create or replace function zyl_metadata.lister__lesbar(p_usr text, p_gruppe_id integer, p_modus integer)
returns boolean
language sql stable as $$
  select p_usr = pg_catalog.lower(session_user::text)
      or coalesce(p_modus, 1) in (4, 5)
      or (coalesce(p_modus, 1) in (2, 3) and exists (
            select 1 from zyl_metadata.lister__brukar_gruppe g
             where g.gruppe_id = p_gruppe_id and g.usr = pg_catalog.lower(session_user::text)))
$$;

create or replace function zyl_metadata.lister__skrivbar(p_usr text, p_gruppe_id integer, p_modus integer)
returns boolean
language sql stable as $$
  select p_usr = pg_catalog.lower(session_user::text)
      or coalesce(p_modus, 1) = 5
      or (coalesce(p_modus, 1) = 3 and exists (
            select 1 from zyl_metadata.lister__brukar_gruppe g
             where g.gruppe_id = p_gruppe_id and g.usr = pg_catalog.lower(session_user::text)))
$$;

-- A directory is writable for a report when it is writable and not the root.
create or replace function zyl_metadata.lister__katalog_skrivbar(p_katalog_id integer)
returns boolean
language sql stable as $$
  select exists (select 1 from zyl_metadata.lister__katalog k
                  where k.katalog_id = p_katalog_id and k.katalog_id <> 0
                    and zyl_metadata.lister__skrivbar(k.usr, k.gruppe_id, k.modus))
$$;

-- Clients see only readable rows; lister__pakke runs as the tables' owner, past these
-- policies, and applies the same rules itself.
alter table zyl_metadata.lister__katalog enable row level security;
drop policy if exists lister__katalog_les on zyl_metadata.lister__katalog;
create policy lister__katalog_les on zyl_metadata.lister__katalog for select
  using (zyl_metadata.lister__lesbar(usr, gruppe_id, modus));

alter table zyl_metadata.lister__liste enable row level security;
drop policy if exists lister__liste_les on zyl_metadata.lister__liste;
create policy lister__liste_les on zyl_metadata.lister__liste for select
  using (zyl_metadata.lister__lesbar(usr, gruppe_id, modus));

-- The objects of visible lists: the sub-query is itself filtered by the list policy, and
-- runs once per statement as a hashed sub-plan.
alter table zyl_metadata.lister__listedata enable row level security;
drop policy if exists lister__listedata_les on zyl_metadata.lister__listedata;
create policy lister__listedata_les on zyl_metadata.lister__listedata for select
  using (liste_id in (select l.liste_id from zyl_metadata.lister__liste l));

-- Reports are read, moved and deleted with plain SQL: a refused row is simply not touched,
-- so the client's row count tells the user.
alter table zyl_metadata.rapporter__rapport enable row level security;
drop policy if exists rapporter__rapport_les on zyl_metadata.rapporter__rapport;
create policy rapporter__rapport_les on zyl_metadata.rapporter__rapport for select
  using (zyl_metadata.lister__lesbar(usr, gruppe_id, modus));
drop policy if exists rapporter__rapport_flytt on zyl_metadata.rapporter__rapport;
create policy rapporter__rapport_flytt on zyl_metadata.rapporter__rapport for update
  using (zyl_metadata.lister__skrivbar(usr, gruppe_id, modus)
         and zyl_metadata.lister__katalog_skrivbar(folder_id))
  with check (zyl_metadata.lister__skrivbar(usr, gruppe_id, modus)
              and zyl_metadata.lister__katalog_skrivbar(folder_id));
drop policy if exists rapporter__rapport_slett on zyl_metadata.rapporter__rapport;
create policy rapporter__rapport_slett on zyl_metadata.rapporter__rapport for delete
  using (zyl_metadata.lister__skrivbar(usr, gruppe_id, modus)
         and zyl_metadata.lister__katalog_skrivbar(folder_id));

-- A move into a directory the caller may not write leaves the row untouched, like any
-- other refused row, instead of failing the statement on the policy's check.
create or replace function zyl_metadata.rapporter__flytt_berre_til_skrivbar() returns trigger
language plpgsql as $$
begin
  if pg_catalog.row_security_active('zyl_metadata.rapporter__rapport'::pg_catalog.regclass)
     and not zyl_metadata.lister__katalog_skrivbar(new.folder_id) then
    return null;
  end if;
  return new;
end $$;
create or replace trigger rapporter__flytt before update of folder_id on zyl_metadata.rapporter__rapport
  for each row execute function zyl_metadata.rapporter__flytt_berre_til_skrivbar();

-- The top-level directories: the children of the root, as far as the caller may read them.
create or replace view zyl_metadata.lister__rotkatalogar with (security_invoker = true) as
  select katalog_id, forelder_id, namn, usr, gruppe_id, modus, ekspandert, katalogtype
    from zyl_metadata.lister__katalog
   where forelder_id = 0 and katalog_id <> 0;

-- Creation and change times belong to the database.
create or replace function zyl_metadata.lister__tidsstempel() returns trigger
language plpgsql as $$
begin
  if tg_op = 'INSERT' then
    new.oppretta := clock_timestamp()::timestamp(0);
  else
    new.oppretta := old.oppretta;
  end if;
  new.endra := clock_timestamp()::timestamp(0);
  return new;
end $$;

create or replace trigger lister__katalog_tid before insert or update on zyl_metadata.lister__katalog
  for each row execute function zyl_metadata.lister__tidsstempel();
create or replace trigger lister__liste_tid before insert or update on zyl_metadata.lister__liste
  for each row execute function zyl_metadata.lister__tidsstempel();

grant select on zyl_metadata.lister__brukarar, zyl_metadata.lister__grupper,
  zyl_metadata.lister__brukar_gruppe, zyl_metadata.lister__modus, zyl_metadata.lister__katalogtyper,
  zyl_metadata.lister__katalog, zyl_metadata.lister__liste, zyl_metadata.lister__listedata,
  zyl_metadata.lister__rotkatalogar to zyl_brukar;
-- No client files reports; moving one changes its directory only.
revoke insert, update on zyl_metadata.rapporter__rapport from zyl_brukar;
grant select, delete, update (folder_id) on zyl_metadata.rapporter__rapport to zyl_brukar;
grant usage on sequence zyl_metadata.lister__seq to zyl_brukar;

-- What the package relies on: the modes, the directory types and the root.
insert into zyl_metadata.lister__modus (modus_id, modus) values
  (1, 'Privat'), (2, 'Gruppa les'), (3, 'Gruppa skriv'), (4, 'Alle les'), (5, 'Alle skriv')
on conflict (modus_id) do update set modus = excluded.modus
 where zyl_metadata.lister__modus.modus is distinct from excluded.modus;

insert into zyl_metadata.lister__katalogtyper (katalogtype) values
  ('SIST_AKSESSERT'), ('NAVIGATOR'), ('STANDARDNAVIGATOR')
on conflict do nothing;

-- Everyone reads the root; nobody changes it (lister__pakke refuses directory 0).
insert into zyl_metadata.lister__katalog as t (katalog_id, forelder_id, namn, usr, modus)
values (0, 0, 'Lister', 'postgres', 4)
on conflict (katalog_id) do update set modus = excluded.modus
 where t.modus is distinct from excluded.modus;
