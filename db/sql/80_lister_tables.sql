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

-- The top-level directories: the children of the root.
create or replace view zyl_metadata.lister__rotkatalogar as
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
grant select, insert, update, delete on zyl_metadata.rapporter__rapport to zyl_brukar;
grant usage on sequence zyl_metadata.lister__seq to zyl_brukar;

-- What the package relies on: the modes, the directory types and the root.
insert into zyl_metadata.lister__modus (modus_id, modus) values
  (1, 'Privat'), (2, 'Gruppa les'), (3, 'Gruppa skriv'), (4, 'Alle les'), (5, 'Alle skriv')
on conflict (modus_id) do update set modus = excluded.modus
 where zyl_metadata.lister__modus.modus is distinct from excluded.modus;

insert into zyl_metadata.lister__katalogtyper (katalogtype) values
  ('SIST_AKSESSERT'), ('NAVIGATOR'), ('STANDARDNAVIGATOR')
on conflict do nothing;

insert into zyl_metadata.lister__katalog (katalog_id, forelder_id, namn, usr, modus)
values (0, 0, 'Lister', 'postgres', 1)
on conflict (katalog_id) do nothing;
