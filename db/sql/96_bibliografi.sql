-- The bibliography kept field by field: a record has numbered fields (code, running
-- number within the code, two one-character indicators), a field lettered sub-fields in
-- groups. The catalogue of codes says which fields and sub-fields there are, in which
-- order, and which sub-fields make up a field's caption. Users read and write through the
-- views; the record's author and title follow its first 100 $a and 245 $a.

alter table zyl_leks_setlark.bibliografi add column if not exists "logg#laast" varchar(1);
alter table zyl_leks_setlark.bibliografi add column if not exists "logg#bruker" varchar(30);
alter table zyl_leks_setlark.bibliografi add column if not exists "logg#dato" timestamp(0);

create or replace trigger bibliografi_logg_laas
  before insert or update or delete on zyl_leks_setlark.bibliografi
  for each row execute function zyl_metadata.logg_laas();

create table if not exists zyl_leks_setlark.bibl_litt_felt (
  bibl_id bigint not null references zyl_leks_setlark.bibliografi on delete cascade,
  feltkode varchar(10) not null,
  lpnr_felt integer not null,
  ind1 varchar(1) not null,
  ind2 varchar(1) not null,
  rowid bigint generated always as identity unique,
  primary key (bibl_id, feltkode, lpnr_felt)
);

alter table zyl_leks_setlark.bibl_litt_delfelt add column if not exists lpnr_felt integer not null default 0;
alter table zyl_leks_setlark.bibl_litt_delfelt add column if not exists grpnr_delfelt integer not null default 0;

-- A sub-field belongs to its field (keyed by the running number) and may repeat its code
-- in another group; the first version had neither.
do $$
begin
  if (select count(*) from pg_catalog.pg_constraint c, pg_catalog.unnest(c.conkey) k
       where c.conname = 'bibl_litt_delfelt_pkey'
         and c.conrelid = 'zyl_leks_setlark.bibl_litt_delfelt'::regclass) <> 5 then
    insert into zyl_leks_setlark.bibl_litt_felt (bibl_id, feltkode, lpnr_felt, ind1, ind2)
    select distinct d.bibl_id, d.feltkode, d.lpnr_felt, 'B', 'B' from zyl_leks_setlark.bibl_litt_delfelt d
    on conflict do nothing;
    alter table zyl_leks_setlark.bibl_litt_delfelt drop constraint bibl_litt_delfelt_pkey;
    alter table zyl_leks_setlark.bibl_litt_delfelt drop constraint if exists bibl_litt_delfelt_bibl_id_fkey;
    alter table zyl_leks_setlark.bibl_litt_delfelt
      add primary key (bibl_id, feltkode, lpnr_felt, delfeltkode, grpnr_delfelt),
      add constraint bibl_litt_delfelt_felt_fkey foreign key (bibl_id, feltkode, lpnr_felt)
          references zyl_leks_setlark.bibl_litt_felt on delete cascade;
  end if;
end $$;

-- A sub-field written without its field row gets one, with blank indicators.
create or replace function zyl_leks_setlark.bibl_litt_delfelt_felt() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  insert into zyl_leks_setlark.bibl_litt_felt (bibl_id, feltkode, lpnr_felt, ind1, ind2)
  values (new.bibl_id, new.feltkode, new.lpnr_felt, 'B', 'B')
  on conflict do nothing;
  return new;
end $$;

create or replace trigger bibl_litt_delfelt_felt
  before insert or update of bibl_id, feltkode, lpnr_felt on zyl_leks_setlark.bibl_litt_delfelt
  for each row execute function zyl_leks_setlark.bibl_litt_delfelt_felt();

-- The record's author and title are its first 100 $a and 245 $a (null when none is left).
create or replace function zyl_leks_setlark.bibl_litt_delfelt_tittel() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  r record;
begin
  for r in
    select distinct v.bibl_id from (values (old.bibl_id, old.feltkode, old.delfeltkode),
                                           (new.bibl_id, new.feltkode, new.delfeltkode)) v (bibl_id, feltkode, delfeltkode)
     where v.delfeltkode = 'a' and v.feltkode in ('100', '245')
  loop
    update zyl_leks_setlark.bibliografi b
       set forfattar = f.forfattar, tittel = f.tittel
      from (select (select d.delfelt_tekst from zyl_leks_setlark.bibl_litt_delfelt d
                     where d.bibl_id = r.bibl_id and d.feltkode = '100' and d.delfeltkode = 'a'
                     order by d.lpnr_felt, d.grpnr_delfelt limit 1) as forfattar,
                   (select d.delfelt_tekst from zyl_leks_setlark.bibl_litt_delfelt d
                     where d.bibl_id = r.bibl_id and d.feltkode = '245' and d.delfeltkode = 'a'
                     order by d.lpnr_felt, d.grpnr_delfelt limit 1) as tittel) f
     where b.bibl_id = r.bibl_id and (b.forfattar, b.tittel) is distinct from (f.forfattar, f.tittel);
  end loop;
  return null;
end $$;

create or replace trigger bibl_litt_delfelt_tittel
  after insert or update or delete on zyl_leks_setlark.bibl_litt_delfelt
  for each row execute function zyl_leks_setlark.bibl_litt_delfelt_tittel();

-- A record another user holds keeps its fields and sub-fields too.
drop trigger if exists bibliografi_slett_laas on zyl_leks_setlark.bibliografi;
create or replace trigger bibl_litt_felt_laas
  after insert or update or delete on zyl_leks_setlark.bibl_litt_felt
  for each row when (current_user <> 'zyl_owner')
  execute function zyl_metadata.logg_laas_del('zyl_leks_setlark.bibliografi', 'bibl_id');
create or replace trigger bibl_litt_delfelt_laas
  after insert or update or delete on zyl_leks_setlark.bibl_litt_delfelt
  for each row when (current_user <> 'zyl_owner')
  execute function zyl_metadata.logg_laas_del('zyl_leks_setlark.bibliografi', 'bibl_id');
drop function if exists zyl_leks_setlark.bibl_litt_laas();

-- The first of a repeated code.
create or replace function litteratur_pkg.felt(bibl_id bigint, feltkode text, delfeltkode text)
returns text language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select d.delfelt_tekst from zyl_leks_setlark.bibl_litt_delfelt d
   where d.bibl_id = felt.bibl_id and d.feltkode = felt.feltkode and d.delfeltkode = felt.delfeltkode
   order by d.lpnr_felt, d.grpnr_delfelt limit 1
$$;

-- The catalogue of codes.
create table if not exists zyl_leks_setlark.bibl_normarc_feltkode (
  feltkode varchar(10) primary key,
  feltnamn varchar(200) not null,
  sortering integer not null
);

create table if not exists zyl_leks_setlark.bibl_normarc_delfeltkode (
  feltkode varchar(10) not null references zyl_leks_setlark.bibl_normarc_feltkode,
  delfeltkode varchar(10) not null,
  feltnamn varchar(200) not null,
  sortering integer not null,
  -- part of the field's caption in the record's tree
  i_overskrift boolean not null default false,
  primary key (feltkode, delfeltkode)
);

create table if not exists zyl_leks_setlark.bibl_normarc_indikator1 (
  feltkode varchar(10) not null references zyl_leks_setlark.bibl_normarc_feltkode,
  indikator varchar(1) not null,
  indikator_forklaring varchar(200) not null,
  primary key (feltkode, indikator)
);

create table if not exists zyl_leks_setlark.bibl_normarc_indikator2 (
  feltkode varchar(10) not null references zyl_leks_setlark.bibl_normarc_feltkode,
  indikator varchar(1) not null,
  indikator_forklaring varchar(200) not null,
  primary key (feltkode, indikator)
);

-- What a literature search can match on (the "sokefelt" of v_bibl_litt_sokefelt).
create table if not exists zyl_leks_setlark.bibl_normarc_sokefelt (
  sokefelt varchar(30) primary key,
  forklaring varchar(200) not null
);

insert into zyl_leks_setlark.bibl_normarc_feltkode as t (feltkode, feltnamn, sortering) values
  ('91', 'Lokal kode', 10), ('100', 'Hovudinnførsel - personnamn', 20), ('245', 'Tittel', 30),
  ('260', 'Utgjeving', 40), ('300', 'Fysisk skildring', 50), ('500', 'Note', 60),
  ('700', 'Biinnførsel - personnamn', 70)
on conflict (feltkode) do update set feltnamn = excluded.feltnamn, sortering = excluded.sortering
 where (t.feltnamn, t.sortering) is distinct from (excluded.feltnamn, excluded.sortering);

insert into zyl_leks_setlark.bibl_normarc_delfeltkode as t (feltkode, delfeltkode, feltnamn, sortering, i_overskrift) values
  ('91', 'a', 'Kode', 1, true), ('91', 'x', 'Ordningsnummer', 2, true), ('91', 'y', 'Ordningsnummer 2', 3, false),
  ('100', 'a', 'Namn', 1, true), ('100', 'd', 'Årstal', 2, false),
  ('245', 'a', 'Hovudtittel', 1, true), ('245', 'b', 'Undertittel', 2, true), ('245', 'c', 'Ansvar', 3, false),
  ('260', 'a', 'Stad', 1, true), ('260', 'b', 'Forlag', 2, true), ('260', 'c', 'År', 3, true),
  ('300', 'a', 'Omfang', 1, true), ('300', 'b', 'Illustrasjonar', 2, false),
  ('500', 'a', 'Note', 1, true),
  ('700', 'a', 'Namn', 1, true), ('700', 'd', 'Årstal', 2, false)
on conflict (feltkode, delfeltkode) do update
   set feltnamn = excluded.feltnamn, sortering = excluded.sortering, i_overskrift = excluded.i_overskrift
 where (t.feltnamn, t.sortering, t.i_overskrift) is distinct from (excluded.feltnamn, excluded.sortering, excluded.i_overskrift);

insert into zyl_leks_setlark.bibl_normarc_indikator1 as t (feltkode, indikator, indikator_forklaring)
select f.feltkode, 'B', 'Blank' from zyl_leks_setlark.bibl_normarc_feltkode f
union all values ('245', '0', 'Ikkje biinnførsel for tittel'), ('245', '1', 'Biinnførsel for tittel')
on conflict (feltkode, indikator) do update set indikator_forklaring = excluded.indikator_forklaring
 where t.indikator_forklaring is distinct from excluded.indikator_forklaring;

insert into zyl_leks_setlark.bibl_normarc_indikator2 as t (feltkode, indikator, indikator_forklaring)
select f.feltkode, 'B', 'Blank' from zyl_leks_setlark.bibl_normarc_feltkode f
on conflict (feltkode, indikator) do update set indikator_forklaring = excluded.indikator_forklaring
 where t.indikator_forklaring is distinct from excluded.indikator_forklaring;

insert into zyl_leks_setlark.bibl_normarc_sokefelt as t (sokefelt, forklaring) values
  ('forfattar', 'Forfattar (100 $a)'), ('tittel', 'Tittel (245 $a)'), ('kode', 'Lokal kode (91 $a)')
on conflict (sokefelt) do update set forklaring = excluded.forklaring
 where t.forklaring is distinct from excluded.forklaring;

-- The views; columns the dictionary read first stay first.
create or replace view zyl_leks_setlark.v_bibliografi as
select bibl_id, forfattar, tittel,
       coalesce(forfattar || ': ', '') || coalesce(tittel, '') as forfattar_tittel, rowid,
       "logg#laast", "logg#bruker", "logg#dato"
  from zyl_leks_setlark.bibliografi;

create or replace view zyl_leks_setlark.v_bibl_litt_felt as
select bibl_id, feltkode, lpnr_felt, ind1, ind2, rowid from zyl_leks_setlark.bibl_litt_felt;

create or replace view zyl_leks_setlark.v_bibl_litt_felt_kp as
select f.bibl_id, f.feltkode, f.lpnr_felt,
       (select k.feltnamn from zyl_leks_setlark.bibl_normarc_feltkode k where k.feltkode = f.feltkode) as feltnamn,
       f.ind1, f.ind2, f.rowid
  from zyl_leks_setlark.bibl_litt_felt f;

create or replace view zyl_leks_setlark.v_bibl_litt_delfelt as
select bibl_id, feltkode, delfeltkode, delfelt_tekst, rowid, lpnr_felt, grpnr_delfelt
  from zyl_leks_setlark.bibl_litt_delfelt;

-- One row per field: its caption sub-fields joined, empty when it has none, so every field
-- gets one node.
create or replace view zyl_leks_setlark.v_bibl_litt_delfelt_forste as
select f.bibl_id, f.feltkode, f.lpnr_felt,
       coalesce((select string_agg(d.delfelt_tekst, ', ' order by d.grpnr_delfelt, k.sortering)
                   from zyl_leks_setlark.bibl_litt_delfelt d, zyl_leks_setlark.bibl_normarc_delfeltkode k
                  where d.bibl_id = f.bibl_id and d.feltkode = f.feltkode and d.lpnr_felt = f.lpnr_felt
                    and k.feltkode = d.feltkode and k.delfeltkode = d.delfeltkode and k.i_overskrift), '') as delfelt_tekst
  from zyl_leks_setlark.bibl_litt_felt f;

-- A field as one line: code, indicators (B shown blank), then "$" code text per sub-field.
create or replace view zyl_leks_setlark.v_bibl_litt_linjeformat as
select f.bibl_id, f.feltkode, f.lpnr_felt,
       f.feltkode || ' ' || replace(f.ind1, 'B', ' ') || replace(f.ind2, 'B', ' ')
       || coalesce((select string_agg(' $' || d.delfeltkode || ' ' || coalesce(d.delfelt_tekst, ''), ''
                                      order by d.grpnr_delfelt, k.sortering nulls last, d.delfeltkode)
                      from zyl_leks_setlark.bibl_litt_delfelt d
                      left join zyl_leks_setlark.bibl_normarc_delfeltkode k
                        on k.feltkode = d.feltkode and k.delfeltkode = d.delfeltkode
                     where d.bibl_id = f.bibl_id and d.feltkode = f.feltkode and d.lpnr_felt = f.lpnr_felt), '') as linjeformat
  from zyl_leks_setlark.bibl_litt_felt f;

-- What a literature search matches: the title, the author and the code of field 91.
create or replace view zyl_leks_setlark.v_bibl_litt_sokefelt as
select bibl_id, tittel as tekst, 'tittel'::varchar(30) as sokefelt
  from zyl_leks_setlark.bibliografi where tittel is not null
union all
select bibl_id, forfattar, 'forfattar' from zyl_leks_setlark.bibliografi where forfattar is not null
union all
select bibl_id, delfelt_tekst, 'kode' from zyl_leks_setlark.bibl_litt_delfelt where feltkode = '91' and delfeltkode = 'a';

create or replace view zyl_leks_setlark.v_bibl_normarc_feltkode as
select feltkode, feltnamn, sortering from zyl_leks_setlark.bibl_normarc_feltkode;
create or replace view zyl_leks_setlark.v_bibl_normarc_delfeltkode as
select feltkode, delfeltkode, feltnamn, sortering, i_overskrift from zyl_leks_setlark.bibl_normarc_delfeltkode;
create or replace view zyl_leks_setlark.v_bibl_normarc_indikator1 as
select feltkode, indikator, indikator_forklaring from zyl_leks_setlark.bibl_normarc_indikator1;
create or replace view zyl_leks_setlark.v_bibl_normarc_indikator2 as
select feltkode, indikator, indikator_forklaring from zyl_leks_setlark.bibl_normarc_indikator2;
create or replace view zyl_leks_setlark.v_bibl_normarc_sokefelt as
select sokefelt, forklaring from zyl_leks_setlark.bibl_normarc_sokefelt;

-- A new record's id. Two users making a record at one moment get two ids: the highest id
-- plus one, as the records were numbered before, would give both the same, and the second
-- would wait on the first's unsaved row and then fail. An id a record already holds, one
-- given by hand, is passed over.
create sequence if not exists zyl_leks_setlark.seq_bibliografi start with 10000;
create or replace function zyl_leks_setlark.ny_bibl_id() returns bigint
language plpgsql volatile security definer set search_path = pg_catalog, pg_temp as $$
declare
  ny bigint;
begin
  loop
    ny := pg_catalog.nextval('zyl_leks_setlark.seq_bibliografi');
    exit when not exists (select 1 from zyl_leks_setlark.bibliografi b where b.bibl_id = ny);
  end loop;
  return ny;
end
$$;
revoke all on function zyl_leks_setlark.ny_bibl_id() from public;
grant execute on function zyl_leks_setlark.ny_bibl_id() to zyl_brukar;

grant select on zyl_leks_setlark.v_bibliografi, zyl_leks_setlark.v_bibl_litt_felt,
  zyl_leks_setlark.v_bibl_litt_felt_kp, zyl_leks_setlark.v_bibl_litt_delfelt,
  zyl_leks_setlark.v_bibl_litt_delfelt_forste, zyl_leks_setlark.v_bibl_litt_linjeformat,
  zyl_leks_setlark.v_bibl_litt_sokefelt, zyl_leks_setlark.v_bibl_normarc_feltkode,
  zyl_leks_setlark.v_bibl_normarc_delfeltkode, zyl_leks_setlark.v_bibl_normarc_indikator1,
  zyl_leks_setlark.v_bibl_normarc_indikator2, zyl_leks_setlark.v_bibl_normarc_sokefelt
  to zyl_brukar, zylr_brimlex;
-- The bibliography's editors write it; an earlier set-up let every user.
revoke insert, update, delete on zyl_leks_setlark.v_bibliografi, zyl_leks_setlark.v_bibl_litt_felt,
  zyl_leks_setlark.v_bibl_litt_felt_kp, zyl_leks_setlark.v_bibl_litt_delfelt from zyl_brukar;
grant usage on schema zyl_leks_setlark to zylr_bibliografi;
grant insert, update, delete on zyl_leks_setlark.v_bibliografi, zyl_leks_setlark.v_bibl_litt_felt,
  zyl_leks_setlark.v_bibl_litt_felt_kp, zyl_leks_setlark.v_bibl_litt_delfelt to zylr_bibliografi;
