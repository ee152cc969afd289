-- The place-name card archive: scanned index cards, each recording a place name with its
-- headword forms, where the place lies, its map references, who told and who registered
-- it, and the pictures of the card. A card moves through statuses (the history keeps one
-- row per change, the newest is the current one) and may be held by one user, who
-- reserved it for registration. Users read and write through the views; a write to a
-- card or any part of it is refused unless stadnamn_rediger.har_skrivetilgang allows it,
-- and statuses change only through stadnamn_rediger.sett_status. Nothing here commits.

create schema if not exists zyl_namn_kortarkiv;
create schema if not exists stadnamn_formater;
create schema if not exists stadnamn_rediger;
revoke all on schema stadnamn_formater, stadnamn_rediger from public;

-- The lists.
create table if not exists zyl_namn_kortarkiv.status (
  status varchar(40) primary key,
  -- a key text such as "Ctrl+1", empty for none
  hurtigtast varchar(40),
  rekkefolge integer not null,
  -- set by the server alone (scanning, reserving): sett_status refuses it
  sett_av_systemet integer not null default 0 check (sett_av_systemet in (0, 1)),
  rowid bigint generated always as identity unique
);

-- The steps a card may take from one status to another. berre_ansvarleg 1: a step only
-- the archive's responsible role takes (controlling, approving, sending a card back).
create table if not exists zyl_namn_kortarkiv.status_overgang (
  fra_status varchar(40) not null references zyl_namn_kortarkiv.status on update cascade,
  til_status varchar(40) not null references zyl_namn_kortarkiv.status on update cascade,
  berre_ansvarleg integer not null default 1 check (berre_ansvarleg in (0, 1)),
  rowid bigint generated always as identity unique,
  primary key (fra_status, til_status)
);

create table if not exists zyl_namn_kortarkiv.arkiv (
  arkivnamn varchar(200) primary key,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_namn_kortarkiv.fylke (
  fylke varchar(200) primary key,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_namn_kortarkiv.herred (
  herred varchar(200) primary key,
  fylke varchar(200) references zyl_namn_kortarkiv.fylke,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_namn_kortarkiv.lokalitetstype (
  loktypekode varchar(50) primary key,
  loktype_forklaring varchar(200) not null,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_namn_kortarkiv.kartref_type (
  kartreftype varchar(50) primary key,
  rowid bigint generated always as identity unique
);

create table if not exists zyl_namn_kortarkiv.biletetype (
  biletetype varchar(50) primary key,
  rowid bigint generated always as identity unique
);

-- The card and its parts; every part goes with its card.
create table if not exists zyl_namn_kortarkiv.stadnamn (
  stadnamn_id bigint primary key,
  arkivnamn varchar(200) not null references zyl_namn_kortarkiv.arkiv,
  informant_etternamn varchar(200),
  informant_førenamn varchar(200),
  registrant_etternamn varchar(200),
  registrant_førenamn varchar(200),
  registreringsdato_streng varchar(20),
  registreringsdato timestamp(0),
  merknad varchar(4000),
  -- the user who holds the card (upper case), null when nobody does
  reservert_av varchar(30),
  rowid bigint generated always as identity unique
);

create table if not exists zyl_namn_kortarkiv.oppslag (
  oppslag_id bigint primary key,
  stadnamn_id bigint not null references zyl_namn_kortarkiv.stadnamn on delete cascade,
  oppslagsform varchar(200) not null,
  uttale varchar(200),
  utmerkingsledd varchar(200),
  bindeledd varchar(200),
  hovudledd varchar(200),
  bunden_artikkel varchar(200),
  normert integer not null default 0 check (normert in (0, 1)),
  merknad varchar(4000),
  preposisjon varchar(200),
  dativform varchar(200),
  spraak varchar(200),
  rowid bigint generated always as identity unique
);
create index if not exists oppslag_stadnamn on zyl_namn_kortarkiv.oppslag (stadnamn_id);

create table if not exists zyl_namn_kortarkiv.gamal_form (
  gamalform_id bigint primary key,
  oppslag_id bigint not null references zyl_namn_kortarkiv.oppslag on delete cascade,
  oppslag varchar(200) not null,
  dato varchar(20),
  kjelde varchar(4000),
  rowid bigint generated always as identity unique
);
create index if not exists gamal_form_oppslag on zyl_namn_kortarkiv.gamal_form (oppslag_id);

create table if not exists zyl_namn_kortarkiv.lokalisering (
  lokalisering_id bigint primary key,
  stadnamn_id bigint not null references zyl_namn_kortarkiv.stadnamn on delete cascade,
  merknad varchar(4000),
  fylke varchar(200) references zyl_namn_kortarkiv.fylke,
  herred varchar(200) references zyl_namn_kortarkiv.herred,
  bygd varchar(200),
  gardbruk_tekst varchar(4000),
  rowid bigint generated always as identity unique
);
create index if not exists lokalisering_stadnamn on zyl_namn_kortarkiv.lokalisering (stadnamn_id);

create table if not exists zyl_namn_kortarkiv.gard (
  gard_id bigint primary key,
  lokalisering_id bigint not null references zyl_namn_kortarkiv.lokalisering on delete cascade,
  gardnummer integer,
  gardnamn varchar(200),
  rowid bigint generated always as identity unique
);
create index if not exists gard_lokalisering on zyl_namn_kortarkiv.gard (lokalisering_id);

create table if not exists zyl_namn_kortarkiv.bruk (
  bruk_id bigint primary key,
  gard_id bigint not null references zyl_namn_kortarkiv.gard on delete cascade,
  bruknummer integer,
  bruknamn varchar(200),
  rowid bigint generated always as identity unique
);
create index if not exists bruk_gard on zyl_namn_kortarkiv.bruk (gard_id);

create table if not exists zyl_namn_kortarkiv.alternativt_namn (
  alternativtnamn_id bigint primary key,
  lokalisering_id bigint not null references zyl_namn_kortarkiv.lokalisering on delete cascade,
  alternativt_namn varchar(200) not null,
  spraak varchar(200),
  rowid bigint generated always as identity unique
);
create index if not exists alternativt_namn_lokalisering on zyl_namn_kortarkiv.alternativt_namn (lokalisering_id);

create table if not exists zyl_namn_kortarkiv.lokalisering_loktype (
  lokalisering_id bigint not null references zyl_namn_kortarkiv.lokalisering on delete cascade,
  loktypekode varchar(50) not null references zyl_namn_kortarkiv.lokalitetstype,
  rowid bigint generated always as identity unique,
  primary key (lokalisering_id, loktypekode)
);

create table if not exists zyl_namn_kortarkiv.kartfesting (
  kartfesting_id bigint primary key,
  stadnamn_id bigint not null references zyl_namn_kortarkiv.stadnamn on delete cascade,
  kartreftype varchar(50) not null references zyl_namn_kortarkiv.kartref_type,
  kartreferanse varchar(200),
  merknad varchar(4000),
  rowid bigint generated always as identity unique
);
create index if not exists kartfesting_stadnamn on zyl_namn_kortarkiv.kartfesting (stadnamn_id);

create table if not exists zyl_namn_kortarkiv.status_historie (
  status_id bigint primary key,
  stadnamn_id bigint not null references zyl_namn_kortarkiv.stadnamn on delete cascade,
  dato timestamp(0) not null,
  status varchar(40) not null references zyl_namn_kortarkiv.status,
  brukarnamn varchar(30) not null,
  merknad varchar(4000),
  rowid bigint generated always as identity unique
);
create index if not exists status_historie_stadnamn on zyl_namn_kortarkiv.status_historie (stadnamn_id, status_id);

-- A picture of a card; its file lives in zyl_felles.media_fil, linked by
-- media_fil_kopling (table 1701, the row's bilete_id). roter_grader turns it when shown,
-- counter-clockwise; the card's first picture is its standard one.
create table if not exists zyl_namn_kortarkiv.bilete (
  bilete_id bigint primary key,
  stadnamn_id bigint not null references zyl_namn_kortarkiv.stadnamn on delete cascade,
  biletetype varchar(50) not null references zyl_namn_kortarkiv.biletetype,
  roter_grader integer not null default 0,
  standard integer not null default 0 check (standard in (0, 1)),
  rekkefolge integer not null default 0,
  rowid bigint generated always as identity unique
);
create index if not exists bilete_stadnamn on zyl_namn_kortarkiv.bilete (stadnamn_id);

-- The keys of new rows, above the demo's.
create sequence if not exists zyl_namn_kortarkiv.seq_stadnamn_id start with 1000;
create sequence if not exists zyl_namn_kortarkiv.seq_status_id start with 1000;
create sequence if not exists zyl_namn_kortarkiv.seq_oppslag_id start with 1000;
create sequence if not exists zyl_namn_kortarkiv.seq_gamalform_id start with 1000;
create sequence if not exists zyl_namn_kortarkiv.seq_lokalisering_id start with 1000;
create sequence if not exists zyl_namn_kortarkiv.seq_gard_id start with 1000;
create sequence if not exists zyl_namn_kortarkiv.seq_bruk_id start with 1000;
create sequence if not exists zyl_namn_kortarkiv.seq_alternativtnamn_id start with 1000;
create sequence if not exists zyl_namn_kortarkiv.seq_kartfesting_id start with 1000;
create sequence if not exists zyl_namn_kortarkiv.seq_bilete_id start with 1000;

-- Who may write a card: a holder of the archive's role, when the card exists, nobody
-- else holds it and it is not approved. 1 or 0.
create or replace function stadnamn_rediger.har_skrivetilgang(p_stadnamn_id bigint) returns integer
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select case when pg_catalog.pg_has_role(session_user, 'zylr_namn_kortarkiv', 'MEMBER')
               and exists (
                 select 1 from zyl_namn_kortarkiv.stadnamn s
                  where s.stadnamn_id = p_stadnamn_id
                    and (s.reservert_av is null or s.reservert_av = pg_catalog.upper(session_user::text))
                    and coalesce((select h.status from zyl_namn_kortarkiv.status_historie h
                                   where h.stadnamn_id = s.stadnamn_id
                                   order by h.status_id desc limit 1), '') <> 'Godkjend')
              then 1 else 0 end
$$;

-- The card a row of the card's tables belongs to (its row as JSON).
create or replace function zyl_namn_kortarkiv.kort_for_rad(p_tabell text, p_rad jsonb) returns bigint
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select case
    when p_tabell in ('stadnamn', 'oppslag', 'lokalisering', 'kartfesting', 'bilete')
      then (p_rad ->> 'stadnamn_id')::bigint
    when p_tabell = 'gamal_form'
      then (select o.stadnamn_id from zyl_namn_kortarkiv.oppslag o where o.oppslag_id = (p_rad ->> 'oppslag_id')::bigint)
    when p_tabell in ('gard', 'alternativt_namn', 'lokalisering_loktype')
      then (select l.stadnamn_id from zyl_namn_kortarkiv.lokalisering l
             where l.lokalisering_id = (p_rad ->> 'lokalisering_id')::bigint)
    when p_tabell = 'bruk'
      then (select l.stadnamn_id from zyl_namn_kortarkiv.gard g
              join zyl_namn_kortarkiv.lokalisering l on l.lokalisering_id = g.lokalisering_id
             where g.gard_id = (p_rad ->> 'gard_id')::bigint)
  end
$$;

-- Refuses a user's write of a card or its parts unless the user may write the card the
-- row belonged to and the card it goes to. The installation's files and the definer
-- routines run as the owner and pass; a part deleted with its card was checked with it.
create or replace function zyl_namn_kortarkiv.krev_skrivetilgang() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
declare
  kort bigint;
begin
  if current_user = 'zyl_owner' or (tg_op = 'DELETE' and pg_catalog.pg_trigger_depth() > 1) then
    return coalesce(new, old);
  end if;
  foreach kort in array array[
      case when tg_op <> 'INSERT' then zyl_namn_kortarkiv.kort_for_rad(tg_table_name, pg_catalog.to_jsonb(old)) end,
      case when tg_op <> 'DELETE' then zyl_namn_kortarkiv.kort_for_rad(tg_table_name, pg_catalog.to_jsonb(new)) end] loop
    if kort is not null and stadnamn_rediger.har_skrivetilgang(kort) <> 1 then
      raise exception 'Du har ikkje skrivetilgang på kort %', kort using errcode = '42501';
    end if;
  end loop;
  return coalesce(new, old);
end $$;

do $$
declare
  t text;
begin
  foreach t in array array['stadnamn', 'oppslag', 'gamal_form', 'lokalisering', 'gard', 'bruk',
                           'alternativt_namn', 'lokalisering_loktype', 'kartfesting', 'bilete'] loop
    execute pg_catalog.format('create or replace trigger krev_skrivetilgang before insert or update or delete'
                              ' on zyl_namn_kortarkiv.%I for each row'
                              ' execute function zyl_namn_kortarkiv.krev_skrivetilgang()', t);
  end loop;
end $$;

-- A picture registered for a card comes after the card's others; the first is its
-- standard one.
create or replace function zyl_namn_kortarkiv.bilete_rekkefolge() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  hogst integer;
begin
  select max(b.rekkefolge) into hogst from zyl_namn_kortarkiv.bilete b where b.stadnamn_id = new.stadnamn_id;
  new.rekkefolge := coalesce(hogst + 1, 0);
  new.standard := case when hogst is null then 1 else 0 end;
  return new;
end $$;

-- A deleted picture takes its link rows along (its file stays in the store).
create or replace function zyl_namn_kortarkiv.bilete_slett_kopling() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  delete from zyl_felles.media_fil_kopling k where k.tabell_id = 1701 and k.rad_id = old.bilete_id;
  return null;
end $$;

create or replace trigger bilete_slett_kopling after delete on zyl_namn_kortarkiv.bilete
  for each row execute function zyl_namn_kortarkiv.bilete_slett_kopling();

revoke execute on function zyl_namn_kortarkiv.kort_for_rad(text, jsonb), zyl_namn_kortarkiv.krev_skrivetilgang(),
  zyl_namn_kortarkiv.bilete_rekkefolge(), zyl_namn_kortarkiv.bilete_slett_kopling() from public;

-- The views.
create or replace view zyl_namn_kortarkiv.v_status as
select status, hurtigtast, rekkefolge, sett_av_systemet, rowid from zyl_namn_kortarkiv.status;

create or replace view zyl_namn_kortarkiv.v_status_overgang as
select fra_status, til_status, berre_ansvarleg, rowid from zyl_namn_kortarkiv.status_overgang;

create or replace view zyl_namn_kortarkiv.v_arkiv as
select arkivnamn, rowid from zyl_namn_kortarkiv.arkiv;
create or replace view zyl_namn_kortarkiv.v_fylker as
select fylke, rowid from zyl_namn_kortarkiv.fylke;
create or replace view zyl_namn_kortarkiv.v_herred as
select herred, fylke, rowid from zyl_namn_kortarkiv.herred;
create or replace view zyl_namn_kortarkiv.v_lokalitetstyper as
select loktypekode, loktype_forklaring, rowid from zyl_namn_kortarkiv.lokalitetstype;
create or replace view zyl_namn_kortarkiv.v_kartref_typar as
select kartreftype, rowid from zyl_namn_kortarkiv.kartref_type;
create or replace view zyl_namn_kortarkiv.v_biletetypar as
select biletetype, rowid from zyl_namn_kortarkiv.biletetype;

-- The card with its current status row (the history's newest), that status, its first
-- headword and its holder, for the search window.
create or replace view zyl_namn_kortarkiv.v_stadnamn as
select s.stadnamn_id, s.arkivnamn, s.informant_etternamn, s.informant_førenamn, s.registrant_etternamn,
       s.registrant_førenamn, s.registreringsdato_streng, s.registreringsdato, s.merknad,
       (select h.status_id from zyl_namn_kortarkiv.status_historie h
         where h.stadnamn_id = s.stadnamn_id order by h.status_id desc limit 1) as status_id,
       s.rowid,
       (select h.status from zyl_namn_kortarkiv.status_historie h
         where h.stadnamn_id = s.stadnamn_id order by h.status_id desc limit 1)::varchar(40) as status,
       (select o.oppslagsform from zyl_namn_kortarkiv.oppslag o
         where o.stadnamn_id = s.stadnamn_id order by o.oppslag_id limit 1)::varchar(200) as oppslagsform,
       s.reservert_av
  from zyl_namn_kortarkiv.stadnamn s;

create or replace view zyl_namn_kortarkiv.v_oppslag as
select oppslag_id, stadnamn_id, oppslagsform, uttale, utmerkingsledd, bindeledd, hovudledd, bunden_artikkel,
       normert, merknad, preposisjon, dativform, spraak, rowid
  from zyl_namn_kortarkiv.oppslag;

create or replace view zyl_namn_kortarkiv.v_gamal_form as
select gamalform_id, oppslag_id, oppslag, dato, kjelde, rowid from zyl_namn_kortarkiv.gamal_form;

create or replace view zyl_namn_kortarkiv.v_lokalisering as
select lokalisering_id, stadnamn_id, merknad, fylke, herred, bygd, gardbruk_tekst, rowid
  from zyl_namn_kortarkiv.lokalisering;

create or replace view zyl_namn_kortarkiv.v_gard as
select gard_id, lokalisering_id, gardnummer, gardnamn, rowid from zyl_namn_kortarkiv.gard;

create or replace view zyl_namn_kortarkiv.v_bruk as
select bruk_id, gard_id, bruknummer, bruknamn, rowid from zyl_namn_kortarkiv.bruk;

create or replace view zyl_namn_kortarkiv.v_alternativt_namn as
select alternativtnamn_id, lokalisering_id, alternativt_namn, spraak, rowid from zyl_namn_kortarkiv.alternativt_namn;

create or replace view zyl_namn_kortarkiv.v_lokalisering_loktyper as
select lokalisering_id, loktypekode, rowid from zyl_namn_kortarkiv.lokalisering_loktype;

create or replace view zyl_namn_kortarkiv.v_kartfesting as
select kartfesting_id, stadnamn_id, kartreftype, kartreferanse, merknad, rowid from zyl_namn_kortarkiv.kartfesting;

create or replace view zyl_namn_kortarkiv.v_status_historie as
select status_id, stadnamn_id, dato, status, brukarnamn, merknad, rowid from zyl_namn_kortarkiv.status_historie;

-- Each card's current status: its history row with the highest id (rows made in the same
-- second keep their order).
create or replace view zyl_namn_kortarkiv.v_status_gjeldande as
select h.status_id, h.stadnamn_id, h.dato, h.status, h.brukarnamn, h.merknad
  from zyl_namn_kortarkiv.status_historie h
 where h.status_id = (select max(n.status_id) from zyl_namn_kortarkiv.status_historie n
                       where n.stadnamn_id = h.stadnamn_id);

-- A card's pictures with their newest file, content and properties.
create or replace view zyl_namn_kortarkiv.v_bilete as
select b.bilete_id, b.stadnamn_id, b.biletetype, b.roter_grader, k.mediafil_id as media_objekt_id,
       m.bilde_file_format::varchar(4000) as format, m.bilde_height::double precision as hogde,
       m.bilde_width::double precision as bredde, b.standard::double precision as standard, b.rekkefolge,
       m.bilde as data, b.rowid
  from zyl_namn_kortarkiv.bilete b
  left join lateral (select c.mediafil_id from zyl_felles.media_fil_kopling c
                      where c.tabell_id = 1701 and c.rad_id = b.bilete_id
                      order by c.registrert desc, c.mediafil_id desc limit 1) k on true
  left join zyl_felles.media_fil m on m.mediafil_id = k.mediafil_id;

-- New pictures of a card and their turning.
create or replace view zyl_namn_kortarkiv.v_bilete_registrer as
select bilete_id, stadnamn_id, biletetype, roter_grader, standard, rekkefolge, rowid from zyl_namn_kortarkiv.bilete;

create or replace trigger bilete_rekkefolge before insert on zyl_namn_kortarkiv.bilete
  for each row when (current_user <> 'zyl_owner') execute function zyl_namn_kortarkiv.bilete_rekkefolge();

-- A picture's turning starts here: checks that the caller may write its card, then locks
-- the row without waiting (the picture view joins outwards and cannot be locked itself)
-- and gives the angle stored under the lock, so the viewer turns what the server holds.
create or replace function stadnamn_rediger.laas_bilete(p_bilete_id bigint) returns integer
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  kort bigint;
  grader integer;
begin
  select b.stadnamn_id into kort from zyl_namn_kortarkiv.bilete b where b.bilete_id = p_bilete_id;
  if kort is null then
    raise exception 'Ukjend bilete: %', p_bilete_id using errcode = 'P0002';
  end if;
  if stadnamn_rediger.har_skrivetilgang(kort) <> 1 then
    raise exception 'Du har ikkje skrivetilgang på kort %', kort using errcode = '42501';
  end if;
  begin
    select b.roter_grader into grader from zyl_namn_kortarkiv.bilete b
     where b.bilete_id = p_bilete_id for no key update nowait;
  exception when lock_not_available then
    raise exception 'Biletet % på kort % er i bruk hos ein annan brukar', p_bilete_id, kort
      using errcode = '55P03';
  end;
  return grader;
end $$;

-- A headword's parts that are not empty joined by "|", else its form.
create or replace function stadnamn_formater.splitta_oppslag(p_oppslag_id bigint) returns text
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select coalesce(nullif(pg_catalog.concat_ws('|', nullif(o.utmerkingsledd, ''), nullif(o.bindeledd, ''),
                                               nullif(o.hovudledd, ''), nullif(o.bunden_artikkel, '')), ''),
                  o.oppslagsform)
    from zyl_namn_kortarkiv.oppslag o where o.oppslag_id = p_oppslag_id
$$;

-- Whether the session user may take a card from one status to another: the step is in
-- status_overgang, and a step of the responsible role's needs that role. Setting
-- "Kontrollert" or "Godkjend" and leaving "Godkjend" need it whatever the table says.
create or replace function stadnamn_rediger.krev_overgang(p_stadnamn_id bigint, p_fra text, p_til text)
returns void
language plpgsql stable security definer set search_path = pg_catalog, pg_temp as $$
declare
  ansvarleg boolean := pg_catalog.pg_has_role(session_user, 'zylr_namn_kortarkiv_ansvarleg', 'MEMBER');
  steg_ansvar integer;
begin
  if not ansvarleg and p_fra = 'Godkjend' then
    raise exception 'Kort % er godkjend og kan berre opnast att av dei ansvarlege for namnekorta', p_stadnamn_id
      using errcode = '42501';
  end if;
  select o.berre_ansvarleg into steg_ansvar from zyl_namn_kortarkiv.status_overgang o
   where o.fra_status = p_fra and o.til_status = p_til;
  if not found then
    raise exception 'Ulovleg statusovergang frå % til %', coalesce(p_fra, '(ingen)'), p_til using errcode = '22023';
  end if;
  if not ansvarleg and (steg_ansvar = 1 or p_til in ('Kontrollert', 'Godkjend')) then
    raise exception 'Berre dei ansvarlege for namnekorta kan setje status «%»', p_til using errcode = '42501';
  end if;
end $$;

-- Sets a card's status: a history row now, by the session user, with the note (empty as
-- null). Statuses the server sets, a card another user holds and a step the user may not
-- take (krev_overgang) are refused; a user-set status other than "Registrert" ends the
-- registrant's hold, so the card can go on to control.
create or replace function stadnamn_rediger.sett_status(p_stadnamn_id bigint, p_status text, p_merknad text)
returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  systemet integer;
  haldar text;
  gjeldande text;
begin
  select s.sett_av_systemet into systemet from zyl_namn_kortarkiv.status s where s.status = p_status;
  if not found then
    raise exception 'Ukjend status: «%»', coalesce(p_status, '') using errcode = '22023';
  end if;
  if systemet = 1 then
    raise exception 'Statusen «%» blir sett av systemet', p_status using errcode = '22023';
  end if;
  select s.reservert_av into haldar from zyl_namn_kortarkiv.stadnamn s where s.stadnamn_id = p_stadnamn_id for update;
  if not found then
    raise exception 'Ukjend kort: %', p_stadnamn_id using errcode = 'no_data_found';
  end if;
  if haldar is not null and haldar <> pg_catalog.upper(session_user::text) then
    raise exception 'Kort % er reservert av %', p_stadnamn_id, haldar using errcode = '42501';
  end if;
  select h.status into gjeldande from zyl_namn_kortarkiv.status_historie h
   where h.stadnamn_id = p_stadnamn_id order by h.status_id desc limit 1;
  perform stadnamn_rediger.krev_overgang(p_stadnamn_id, gjeldande, p_status);
  insert into zyl_namn_kortarkiv.status_historie (status_id, stadnamn_id, dato, status, brukarnamn, merknad)
  values (pg_catalog.nextval('zyl_namn_kortarkiv.seq_status_id'), p_stadnamn_id, localtimestamp(0), p_status,
          pg_catalog.upper(session_user::text), nullif(p_merknad, ''));
  if haldar is not null and p_status <> 'Registrert' then
    update zyl_namn_kortarkiv.stadnamn s set reservert_av = null where s.stadnamn_id = p_stadnamn_id;
  end if;
end $$;

-- Reserves up to p_antal scanned cards nobody holds, lowest id first, for the session
-- user; cards other sessions are reserving are passed over. Returns how many.
create or replace function stadnamn_rediger.reserver_for_registrering(p_antal integer) returns integer
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  brukar text := pg_catalog.upper(session_user::text);
  kort bigint;
  talet integer := 0;
begin
  for kort in
    select s.stadnamn_id from zyl_namn_kortarkiv.stadnamn s
     where s.reservert_av is null
       and (select h.status from zyl_namn_kortarkiv.status_historie h
             where h.stadnamn_id = s.stadnamn_id order by h.status_id desc limit 1) = 'Skanna'
     order by s.stadnamn_id
     limit greatest(p_antal, 0)
     for update skip locked
  loop
    update zyl_namn_kortarkiv.stadnamn s set reservert_av = brukar where s.stadnamn_id = kort;
    insert into zyl_namn_kortarkiv.status_historie (status_id, stadnamn_id, dato, status, brukarnamn, merknad)
    values (pg_catalog.nextval('zyl_namn_kortarkiv.seq_status_id'), kort, localtimestamp(0), 'Reservert', brukar,
            'Reservert for registrering');
    talet := talet + 1;
  end loop;
  return talet;
end $$;

-- A new card of the archive, with a localisation when a county or district is given, and
-- its first status (scanned when none is given). Returns its id.
create or replace function stadnamn_rediger.nytt_stadnamn(p_arkivnamn text, p_fylke text, p_herred text,
                                                          p_status text) returns bigint
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  ny_id bigint;
  v_status text := coalesce(nullif(p_status, ''), 'Skanna');
begin
  if not pg_catalog.pg_has_role(session_user, 'zylr_namn_kortarkiv', 'MEMBER') then
    raise exception 'Du har ikkje skrivetilgang til namnekorta' using errcode = '42501';
  end if;
  if not exists (select 1 from zyl_namn_kortarkiv.arkiv a where a.arkivnamn = p_arkivnamn) then
    raise exception 'Ukjend arkiv: «%»', coalesce(p_arkivnamn, '') using errcode = '22023';
  end if;
  if nullif(p_fylke, '') is not null and not exists (select 1 from zyl_namn_kortarkiv.fylke f where f.fylke = p_fylke) then
    raise exception 'Ukjend fylke: «%»', p_fylke using errcode = '22023';
  end if;
  if nullif(p_herred, '') is not null and not exists (select 1 from zyl_namn_kortarkiv.herred h where h.herred = p_herred) then
    raise exception 'Ukjend herad: «%»', p_herred using errcode = '22023';
  end if;
  if not exists (select 1 from zyl_namn_kortarkiv.status s where s.status = v_status) then
    raise exception 'Ukjend status: «%»', v_status using errcode = '22023';
  end if;
  -- A new card starts scanned, or where a scanned card may be taken to.
  if v_status <> 'Skanna' then
    perform stadnamn_rediger.krev_overgang(null, 'Skanna', v_status);
  end if;
  insert into zyl_namn_kortarkiv.stadnamn (stadnamn_id, arkivnamn)
  values (pg_catalog.nextval('zyl_namn_kortarkiv.seq_stadnamn_id'), p_arkivnamn)
  returning stadnamn_id into ny_id;
  if nullif(p_fylke, '') is not null or nullif(p_herred, '') is not null then
    insert into zyl_namn_kortarkiv.lokalisering (lokalisering_id, stadnamn_id, fylke, herred)
    values (pg_catalog.nextval('zyl_namn_kortarkiv.seq_lokalisering_id'), ny_id, nullif(p_fylke, ''), nullif(p_herred, ''));
  end if;
  insert into zyl_namn_kortarkiv.status_historie (status_id, stadnamn_id, dato, status, brukarnamn)
  values (pg_catalog.nextval('zyl_namn_kortarkiv.seq_status_id'), ny_id, localtimestamp(0), v_status,
          pg_catalog.upper(session_user::text));
  return ny_id;
end $$;

revoke all on all functions in schema stadnamn_formater from public;
revoke all on all functions in schema stadnamn_rediger from public;

-- What the archive's staff read and write. Only the viewer's edits are granted: the
-- card's own fields, its parts, and new pictures and their turning; never the holder,
-- the history or the lists.
grant usage on schema zyl_namn_kortarkiv, stadnamn_formater, stadnamn_rediger to zylr_namn_kortarkiv;
grant usage on schema zyl_namn_kortarkiv to zylr_namn_kortarkiv_ansvarleg;
grant select on zyl_namn_kortarkiv.v_status, zyl_namn_kortarkiv.v_status_overgang, zyl_namn_kortarkiv.v_arkiv, zyl_namn_kortarkiv.v_fylker,
  zyl_namn_kortarkiv.v_herred, zyl_namn_kortarkiv.v_lokalitetstyper, zyl_namn_kortarkiv.v_kartref_typar,
  zyl_namn_kortarkiv.v_biletetypar, zyl_namn_kortarkiv.v_stadnamn, zyl_namn_kortarkiv.v_oppslag,
  zyl_namn_kortarkiv.v_gamal_form, zyl_namn_kortarkiv.v_lokalisering, zyl_namn_kortarkiv.v_gard,
  zyl_namn_kortarkiv.v_bruk, zyl_namn_kortarkiv.v_alternativt_namn, zyl_namn_kortarkiv.v_lokalisering_loktyper,
  zyl_namn_kortarkiv.v_kartfesting, zyl_namn_kortarkiv.v_status_historie, zyl_namn_kortarkiv.v_status_gjeldande,
  zyl_namn_kortarkiv.v_bilete, zyl_namn_kortarkiv.v_bilete_registrer
  to zylr_namn_kortarkiv;
grant update (arkivnamn, informant_etternamn, informant_førenamn, registrant_etternamn, registrant_førenamn,
              registreringsdato_streng, registreringsdato, merknad), delete
  on zyl_namn_kortarkiv.v_stadnamn to zylr_namn_kortarkiv;
grant insert, update, delete on zyl_namn_kortarkiv.v_oppslag, zyl_namn_kortarkiv.v_gamal_form,
  zyl_namn_kortarkiv.v_lokalisering, zyl_namn_kortarkiv.v_gard, zyl_namn_kortarkiv.v_bruk,
  zyl_namn_kortarkiv.v_alternativt_namn, zyl_namn_kortarkiv.v_lokalisering_loktyper, zyl_namn_kortarkiv.v_kartfesting
  to zylr_namn_kortarkiv;
grant insert (bilete_id, stadnamn_id, biletetype), update (roter_grader)
  on zyl_namn_kortarkiv.v_bilete_registrer to zylr_namn_kortarkiv;
grant usage, select on all sequences in schema zyl_namn_kortarkiv to zylr_namn_kortarkiv;
-- The write guard runs as the writer and asks which card a row belongs to.
grant execute on function zyl_namn_kortarkiv.kort_for_rad(text, jsonb) to zylr_namn_kortarkiv;
grant execute on function stadnamn_formater.splitta_oppslag(bigint), stadnamn_rediger.har_skrivetilgang(bigint),
  stadnamn_rediger.sett_status(bigint, text, text), stadnamn_rediger.reserver_for_registrering(integer),
  stadnamn_rediger.laas_bilete(bigint),
  stadnamn_rediger.nytt_stadnamn(text, text, text, text)
  to zylr_namn_kortarkiv;
