-- The dictionary's views: one per table with its rowid passed through. The views the
-- editor writes take inserts, updates and deletes through zyl_leks_brimlex.skriv_basis,
-- which asks rediger.krev_rad whether the caller may (96_brimlex_skriverett.sql), then
-- writes the base table's own columns and ignores the computed ones.

-- INSTEAD OF trigger: TG_ARGV[0] names the base table in the view's schema. Inserts
-- return the new row id; updates and deletes find the row by the view's rowid.
-- Columns of the view that the table lacks (the computed ones) are never written.
-- An update writes only the columns the statement changed: the others hold what the
-- statement read, which a concurrent session may have changed since. An update or
-- delete of a row that is gone (another session deleted it while this one waited)
-- returns null, so the statement counts it as no row written.
create or replace function zyl_leks_brimlex.skriv_basis() returns trigger
language plpgsql security definer
set search_path = pg_catalog, zyl_leks_brimlex, zyl_metadata, pg_temp as $$
declare
  base text := pg_catalog.format('%I.%I', tg_table_schema, tg_argv[0]);
  j jsonb;
  fra jsonb;
  cols text;
  new_rowid bigint;
  rader bigint;
begin
  perform rediger.krev_rad(tg_argv[0], pg_catalog.to_jsonb(old), pg_catalog.to_jsonb(new));
  if tg_op = 'DELETE' then
    execute pg_catalog.format('delete from %s where rowid = $1', base) using old.rowid;
    get diagnostics rader = row_count;
    if rader = 0 then
      return null;
    end if;
    return old;
  end if;
  j := pg_catalog.to_jsonb(new);
  if tg_op = 'UPDATE' then
    fra := pg_catalog.to_jsonb(old);
  end if;
  -- The table's own columns that the view gives; on insert only those the new row
  -- fills, so the others take the table's defaults; on update only those it changes.
  select pg_catalog.string_agg(pg_catalog.quote_ident(a.attname), ', ' order by a.attnum) into cols
    from pg_catalog.pg_attribute a
   where a.attrelid = base::pg_catalog.regclass and a.attnum > 0 and not a.attisdropped
     and a.attname <> 'rowid' and j ? a.attname::text
     and (tg_op <> 'INSERT' or pg_catalog.jsonb_typeof(j -> a.attname::text) is distinct from 'null')
     and (tg_op <> 'UPDATE' or (j -> a.attname::text) is distinct from (fra -> a.attname::text));
  if tg_op = 'INSERT' then
    execute pg_catalog.format(
      'insert into %s (%s) select %s from pg_catalog.jsonb_populate_record(null::%s, $1) returning rowid',
      base, cols, cols, base)
      into new_rowid using j;
    new.rowid := new_rowid;
    return new;
  end if;
  if cols is null then
    -- Nothing to write: it counts while the row is there.
    execute pg_catalog.format('select pg_catalog.count(*) from %s where rowid = $1', base) into rader using old.rowid;
  else
    execute pg_catalog.format(
      'update %s set (%s) = (select %s from pg_catalog.jsonb_populate_record(null::%s, $1)) where rowid = $2',
      base, cols, cols, base)
      using j, old.rowid;
    get diagnostics rader = row_count;
  end if;
  if rader = 0 then
    return null;
  end if;
  return new;
end $$;
revoke execute on function zyl_leks_brimlex.skriv_basis() from public;

create or replace view zyl_leks_brimlex.v_person as
select person_id, brukarnamn, fullt_namn, aktiv, rowid from zyl_leks_brimlex.person;

create or replace view zyl_leks_brimlex.v_redaksjonsgruppe as
select gruppe_id, namn, leiar, rowid from zyl_leks_brimlex.redaksjonsgruppe;

create or replace view zyl_leks_brimlex.v_person_redaksjonsgruppe as
select gruppe_id, person_id, rowid from zyl_leks_brimlex.person_redaksjonsgruppe;

create or replace view zyl_leks_brimlex.v_status as
select status, rekkefolge, kan_endrast, rowid from zyl_leks_brimlex.status;

create or replace view zyl_leks_brimlex.v_status_overgang as
select fra_status, til_status, rowid from zyl_leks_brimlex.status_overgang;

create or replace view zyl_leks_brimlex.v_artikkeltyper as
select artikkeltype, rowid from zyl_leks_brimlex.artikkeltype;

create or replace view zyl_leks_brimlex.v_lemma as
select lemma_id, ord, homografnr, vokalparentes, leddanalyse, rowid from zyl_leks_brimlex.lemma;

create or replace view zyl_leks_brimlex.v_artikkel_lemma as
select artikkel_id, lemma_id, rekkefolge, rowid from zyl_leks_brimlex.artikkel_lemma;

-- With the caption, the first headword and the current status and editor, for searching.
create or replace view zyl_leks_brimlex.v_artikkel as
select a.artikkel_id, a.artikkeltype, formater.artikkel_oppslag(a.artikkel_id) as oppslag,
       a.sortform, a.sort_rekke, a.dim_ramme_auto, a.dim_ramme_manuell, a.dim_storleik_auto,
       a.dim_storleik_manuell, a.dim_kommentar, a.redaktor_id, a.status_id,
       l.ord, l.homografnr, sh.status, r.person_id as redaktor, a.rowid
  from zyl_leks_brimlex.artikkel a
  left join zyl_leks_brimlex.artikkel_lemma al on al.artikkel_id = a.artikkel_id and al.rekkefolge = 1
  left join zyl_leks_brimlex.lemma l on l.lemma_id = al.lemma_id
  left join zyl_leks_brimlex.status_historie sh on sh.status_id = a.status_id
  left join zyl_leks_brimlex.artikkel_redaktor r on r.redaktor_id = a.redaktor_id;
create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.v_artikkel
  for each row execute function zyl_leks_brimlex.skriv_basis('artikkel');

create or replace view zyl_leks_brimlex.v_artikkel_redaktor as
select r.artikkel_id, r.redaktor_id, r.person_id, p.brukarnamn, p.fullt_namn, r.fra_dato, r.til_dato, r.rowid
  from zyl_leks_brimlex.artikkel_redaktor r
  join zyl_leks_brimlex.person p on p.person_id = r.person_id;

create or replace view zyl_leks_brimlex.v_status_historie as
select status_id, artikkel_id, status, person_id, dato, rowid from zyl_leks_brimlex.status_historie;

create or replace view zyl_leks_brimlex.v_status_gjeldande as
select sh.status_id, sh.artikkel_id, sh.status, sh.person_id, sh.dato, sh.rowid
  from zyl_leks_brimlex.artikkel a
  join zyl_leks_brimlex.status_historie sh on sh.status_id = a.status_id;

-- Every status for every article, with mogleg 1 where the current one may pass to it.
create or replace view zyl_leks_brimlex.v_artikkel_neste_status as
select a.artikkel_id, s.status as neste_status, s.rekkefolge,
       case when exists (select 1 from zyl_leks_brimlex.status_overgang o
                          where o.fra_status = sh.status and o.til_status = s.status)
            then 1 else 0 end as mogleg
  from zyl_leks_brimlex.artikkel a
  join zyl_leks_brimlex.status_historie sh on sh.status_id = a.status_id
 cross join zyl_leks_brimlex.status s;

create or replace view zyl_leks_brimlex.v_artikkel_kommentar as
select kommentar_id, artikkel_id, person_id, oppretta_dato, endra_dato, tittel, kommentar, rowid
  from zyl_leks_brimlex.artikkel_kommentar;

create or replace view zyl_leks_brimlex.v_ordklasse as
select ordklasse, rowid from zyl_leks_brimlex.ordklasse;

create or replace view zyl_leks_brimlex.v_ordklasse_tilstand as
select ordklasse, tilstand, rekkefolge, rowid from zyl_leks_brimlex.ordklasse_tilstand;

create or replace view zyl_leks_brimlex.v_grammatikk as
select lemma_id, grm_nr, rekkefolge, ordklasse, tilstand, rowid from zyl_leks_brimlex.grammatikk;

create or replace view zyl_leks_brimlex.v_boyingsform as
select lemma_id, grm_nr, ordklasse, paradigmegruppe, paradigmenummer, tilstand, boyingsform,
       trykk_tilstand, trykk_boyingsform, ref_id, ref_tabell_id,
       case when ref_tabell_id is not null then referanse.tittel_fra_objektid(ref_tabell_id, ref_objekt) end as ref_tittel,
       ref_objekt, rowid
  from zyl_leks_brimlex.boyingsform;
create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.v_boyingsform
  for each row execute function zyl_leks_brimlex.skriv_basis('boyingsform');

create or replace view zyl_leks_brimlex.v_lemma_metaordboka as
select lemma_id, ref_id, ref_tabell_id, ref_objekt, rowid from zyl_leks_brimlex.lemma_metaordboka;

create or replace view zyl_leks_brimlex.v_artikkel_metaordboka as
select artikkel_id, mo_artikkel_id, rowid from zyl_leks_brimlex.artikkel_metaordboka;

-- Sense numbers: top blocks 1, 2, 3, or A, B, C when one of them has a NORMALTYDING child;
-- NORMALTYDING children 1, 2, 3; UNDERTYDING children a, b, c; joined from the top.
create or replace view zyl_leks_brimlex.v_definisjonsdel as
with recursive
  rang as (
    select d.*, p.forelder_definisjon is null as topp,
           pg_catalog.row_number() over (
             partition by d.forelder_definisjon,
                          case when p.forelder_definisjon is null then '' else d.type end
             order by d.rekkefolge, d.definisjon_id) as nr
      from zyl_leks_brimlex.definisjonsdel d
      join zyl_leks_brimlex.definisjonsdel p on p.definisjon_id = d.forelder_definisjon),
  bokstav_rot as (
    select distinct t.forelder_definisjon as rot_id
      from zyl_leks_brimlex.definisjonsdel t
      join zyl_leks_brimlex.definisjonsdel rot on rot.definisjon_id = t.forelder_definisjon
                                              and rot.forelder_definisjon is null
      join zyl_leks_brimlex.definisjonsdel c on c.forelder_definisjon = t.definisjon_id
                                            and c.type = 'NORMALTYDING'),
  nummer as (
    select r.*,
           case when r.topp and exists (select 1 from bokstav_rot b where b.rot_id = r.forelder_definisjon)
                  then pg_catalog.chr(64 + r.nr::integer)
                when not r.topp and r.type = 'UNDERTYDING' then pg_catalog.chr(96 + r.nr::integer)
                else r.nr::text end as defnr
      from rang r),
  sti as (
    select n.definisjon_id, n.defnr::text as fullt_defnr
      from nummer n where n.topp
    union all
    select n.definisjon_id, s.fullt_defnr || n.defnr
      from sti s join nummer n on n.forelder_definisjon = s.definisjon_id)
select n.definisjon_id, n.forelder_definisjon, n.rekkefolge, n.type, n.artikkel_id, n.defnr,
       s.fullt_defnr, formater.artikkel_oppslag(n.artikkel_id) as oppslag, n.rowid
  from nummer n join sti s on s.definisjon_id = n.definisjon_id;
create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.v_definisjonsdel
  for each row execute function zyl_leks_brimlex.skriv_basis('definisjonsdel');

create or replace view zyl_leks_brimlex.v_underartikkel as
select artikkel_id, definisjon_id, rekkefolge, innleiing, rowid from zyl_leks_brimlex.underartikkel;

create or replace view zyl_leks_brimlex.v_def_tyding as
select tyding_id, definisjon_id, tydingstekst, rekkefolge, alternativ_heimfesting, er_sitat, sitat,
       sitatforklaring, kjeldetekst, rowid
  from zyl_leks_brimlex.tyding where er_sitat = 0;

create or replace view zyl_leks_brimlex.v_def_doeme as
select tyding_id, definisjon_id, tydingstekst, rekkefolge, alternativ_heimfesting, er_sitat, sitat,
       sitatforklaring, kjeldetekst, rowid
  from zyl_leks_brimlex.tyding where er_sitat = 1;

create or replace view zyl_leks_brimlex.v_bruksmarkering as
select bruksmarkering, rekkefolge, rowid from zyl_leks_brimlex.bruksmarkering;

create or replace view zyl_leks_brimlex.v_def_tyding_bruksmarkering as
select tyding_id, bruksmarkering, rowid from zyl_leks_brimlex.def_tyding_bruksmarkering;

create or replace view zyl_leks_brimlex.v_def_tyding_litteratur as
select tyding_id, bibl_id, rekkefolge, litteratur_pkg.felt(bibl_id, '91', 'a') as kode, innleiing,
       spesifisering, rowid
  from zyl_leks_brimlex.def_tyding_litteratur;
create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.v_def_tyding_litteratur
  for each row execute function zyl_leks_brimlex.skriv_basis('def_tyding_litteratur');

create or replace view zyl_leks_brimlex.v_spraak as
select spraak_kode, namn, rekkefolge, rowid, spraak_id, spraak_kode as brimlex_kode, namn as brimlex_fullskrift
  from zyl_leks_brimlex.spraak;

-- brimlexnamn: the place's own code, else a municipality with its county ("Voss
-- (Vestland)"), a county alone; none for a place without a code.
create or replace view zyl_leks_brimlex.v_stad as
select s.stad_id, s.stadtype, s.namn,
       case when s.kodelaus = 0 then coalesce(s.kode::text, s.namn || coalesce(' (' || f.namn || ')', '')) end as brimlexnamn,
       coalesce(f.namn || ': ', '') || s.namn as fullt_namn, s.forelder, s.rekkefolge, s.rowid, s.kode, s.kodelaus
  from zyl_leks_brimlex.stad s left join zyl_leks_brimlex.stad f on f.stad_id = s.forelder;

create or replace view zyl_leks_brimlex.v_def_tyding_stad as
select tyding_id, stad_id, spesifisering, autogenerert, rowid from zyl_leks_brimlex.def_tyding_stad;

create or replace view zyl_leks_brimlex.v_def_tyding_kryssref as
select ref_id, tyding_id, rekkefolge, tilvisingtekst, innleiing, avslutting, samansettingsord,
       ref_tabell_id, referanse.tittel_fra_objektid(ref_tabell_id, ref_objekt) as ref_tittel,
       ref_objekt, inline, rowid
  from zyl_leks_brimlex.def_tyding_kryssref;
create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.v_def_tyding_kryssref
  for each row execute function zyl_leks_brimlex.skriv_basis('def_tyding_kryssref');

create or replace view zyl_leks_brimlex.v_def_samansettingsrekkje as
select definisjon_id, rekkje_id, rekkjetype, rekkefolge, innleiing, temp_samansetting,
       alternativt_ledd, rowid
  from zyl_leks_brimlex.def_samansettingsrekkje;

create or replace view zyl_leks_brimlex.v_def_samansetting_kryssref as
select ref_id, rekkje_id, rekkefolge, tilvisingtekst, ref_tabell_id,
       referanse.tittel_fra_objektid(ref_tabell_id, ref_objekt) as ref_tittel, ref_objekt, rowid
  from zyl_leks_brimlex.def_samansetting_kryssref;
create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.v_def_samansetting_kryssref
  for each row execute function zyl_leks_brimlex.skriv_basis('def_samansetting_kryssref');

create or replace view zyl_leks_brimlex.v_hp_uttale as
select utt_id, artikkel_id, uttale, rekkefolge, rowid from zyl_leks_brimlex.hp_uttale;

create or replace view zyl_leks_brimlex.v_hp_eldre_kjelde as
select ek_id, artikkel_id, bibl_id, litteratur_pkg.felt(bibl_id, '91', 'a') as kode, innleiing,
       spesifisering, rekkefolge as ordning, rekkefolge, rowid
  from zyl_leks_brimlex.hp_eldre_kjelde;
create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.v_hp_eldre_kjelde
  for each row execute function zyl_leks_brimlex.skriv_basis('hp_eldre_kjelde');

create or replace view zyl_leks_brimlex.v_hp_skriftform as
select sf_id, artikkel_id, rekkefolge, innleiingstekst, rowid from zyl_leks_brimlex.hp_skriftform;

create or replace view zyl_leks_brimlex.v_hp_skriftform_form as
select sf_form_id, sf_id, rekkefolge, skriftform, rowid from zyl_leks_brimlex.hp_skriftform_form;

create or replace view zyl_leks_brimlex.v_hp_skriftform_kjelde as
select sf_kjelde_id, sf_form_id, rekkefolge, bibl_id, litteratur_pkg.felt(bibl_id, '91', 'a') as kode,
       spesifisering, rowid
  from zyl_leks_brimlex.hp_skriftform_kjelde;
create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.v_hp_skriftform_kjelde
  for each row execute function zyl_leks_brimlex.skriv_basis('hp_skriftform_kjelde');

create or replace view zyl_leks_brimlex.v_hp_maalfoere as
select mf_id, artikkel_id, innleiingstekst, fritekst, rekkefolge, rowid from zyl_leks_brimlex.hp_maalfoere;

create or replace view zyl_leks_brimlex.v_hp_maalfoere_underkategori as
select mf_ukat_id, mf_id, rekkefolge, underkategori, rowid from zyl_leks_brimlex.hp_maalfoere_underkategori;

create or replace view zyl_leks_brimlex.v_hp_maalfoere_form as
select mf_form_id, mf_ukat_id, rekkefolge, form, vis_form, stad_id, rowid from zyl_leks_brimlex.hp_maalfoere_form;

-- The looked-up names come from scalar subqueries, not joins, so that the view's rows
-- lock (for update) as its base table's rows.
create or replace view zyl_leks_brimlex.v_hp_maalfoere_kjelde as
select k.mf_kjelde_id, k.mf_form_id, k.rekkefolge, k.bibl_id, litteratur_pkg.felt(k.bibl_id, '91', 'a') as kode,
       k.spesifisering, k.rowid, k.bindetekst, k.stad_id,
       (select s.brimlexnamn from zyl_leks_brimlex.v_stad s where s.stad_id = k.stad_id) as brimlexnamn
  from zyl_leks_brimlex.hp_maalfoere_kjelde k;
create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.v_hp_maalfoere_kjelde
  for each row execute function zyl_leks_brimlex.skriv_basis('hp_maalfoere_kjelde');

create or replace view zyl_leks_brimlex.v_hp_etymologi_spraak as
select e.es_id, e.artikkel_id, e.spraak_kode,
       (select s.spraak_kode from zyl_leks_brimlex.spraak s where s.spraak_kode = e.spraak_kode) as spraak,
       e.form, e.tyding, e.rekkefolge, e.rowid, e.spraak_id, e.innleiing, e.spesifisering
  from zyl_leks_brimlex.hp_etymologi_spraak e;
create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.v_hp_etymologi_spraak
  for each row execute function zyl_leks_brimlex.skriv_basis('hp_etymologi_spraak');

create or replace view zyl_leks_brimlex.v_hp_etymologi_tilvising as
select ref_id, artikkel_id, rekkefolge, tilvisingtekst, ref_tabell_id,
       referanse.tittel_fra_objektid(ref_tabell_id, ref_objekt) as ref_tittel, ref_objekt, rowid,
       innleiing, spesifisering
  from zyl_leks_brimlex.hp_etymologi_tilvising;
create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.v_hp_etymologi_tilvising
  for each row execute function zyl_leks_brimlex.skriv_basis('hp_etymologi_tilvising');

create or replace view zyl_leks_brimlex.v_hp_etymologi_litteratur as
select el_id, artikkel_id, bibl_id, litteratur_pkg.felt(bibl_id, '91', 'a') as kode, spesifisering,
       rekkefolge, rowid, innleiing
  from zyl_leks_brimlex.hp_etymologi_litteratur;
create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.v_hp_etymologi_litteratur
  for each row execute function zyl_leks_brimlex.skriv_basis('hp_etymologi_litteratur');

create or replace view zyl_leks_brimlex.v_def_tyding_belegg as
select tyding_id, ref_id, ref_tabell_id, referanse.tittel_fra_objektid(ref_tabell_id, ref_objekt) as ref_tittel,
       ref_objekt, rekkefolge, rowid
  from zyl_leks_brimlex.def_tyding_belegg;
create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.v_def_tyding_belegg
  for each row execute function zyl_leks_brimlex.skriv_basis('def_tyding_belegg');

create or replace view zyl_leks_brimlex.v_def_tyding_litt_belegg as
select tyding_id, bibl_id, ref_id, ref_tabell_id,
       referanse.tittel_fra_objektid(ref_tabell_id, ref_objekt) as ref_tittel, ref_objekt, rekkefolge, rowid
  from zyl_leks_brimlex.def_tyding_litt_belegg;
create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.v_def_tyding_litt_belegg
  for each row execute function zyl_leks_brimlex.skriv_basis('def_tyding_litt_belegg');

create or replace view zyl_leks_brimlex.v_def_tyding_stad_belegg as
select tyding_id, stad_id, ref_id, ref_tabell_id,
       referanse.tittel_fra_objektid(ref_tabell_id, ref_objekt) as ref_tittel, ref_objekt, rekkefolge, rowid
  from zyl_leks_brimlex.def_tyding_stad_belegg;
create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.v_def_tyding_stad_belegg
  for each row execute function zyl_leks_brimlex.skriv_basis('def_tyding_stad_belegg');

create or replace view zyl_leks_brimlex.v_alt_heimfestingar as
select alternativ_heimfesting, lovleg, rowid from zyl_leks_brimlex.alt_heimfestingar;
create or replace view zyl_leks_brimlex.v_hp_skriftform_innl_tekst as
select innleiingstekst, rowid from zyl_leks_brimlex.hp_skriftform_innl_tekst;
create or replace view zyl_leks_brimlex.v_hp_maalfoere_innl_tekst as
select innleiingstekst, rowid from zyl_leks_brimlex.hp_maalfoere_innl_tekst;
create or replace view zyl_leks_brimlex.v_hp_maalfoere_underkategoriar as
select underkategori, rowid from zyl_leks_brimlex.hp_maalfoere_underkategoriar;
create or replace view zyl_leks_brimlex.v_hp_mlf_kjelde_bindetekst as
select bindetekst, rowid from zyl_leks_brimlex.hp_mlf_kjelde_bindetekst;

create or replace view zyl_leks_brimlex.v_artikkel_kommentar_dist as
select kommentar_id, person_id, distribusjonsdato, kvitteringsdato, rowid
  from zyl_leks_brimlex.artikkel_kommentar_dist;

create or replace view zyl_leks_brimlex.v_artikkel_logg as
select logg_id, status_id, person_id, dato, data, rowid from zyl_leks_brimlex.artikkel_logg;

-- Every flag of every article: the stored exception, else 1. An update writes the
-- exception (rowid is the stored row's, null while there is none).
create or replace view zyl_leks_brimlex.v_artikkel_publ_invertert as
select a.artikkel_id, p.publisering, coalesce(ap.verdi, 1) as verdi, p.rekkefolge, ap.rowid
  from zyl_leks_brimlex.artikkel a
 cross join zyl_leks_brimlex.publisering p
  left join zyl_leks_brimlex.artikkel_publisering ap
         on ap.artikkel_id = a.artikkel_id and ap.publisering = p.publisering;

create or replace function zyl_leks_brimlex.skriv_publisering() returns trigger
language plpgsql security definer
set search_path = pg_catalog, zyl_leks_brimlex, zyl_metadata, pg_temp as $$
begin
  perform rediger.krev_rad('artikkel_publisering', pg_catalog.to_jsonb(old), pg_catalog.to_jsonb(new));
  insert into zyl_leks_brimlex.artikkel_publisering (artikkel_id, publisering, verdi)
  values (new.artikkel_id, new.publisering, new.verdi)
  on conflict (artikkel_id, publisering) do update set verdi = excluded.verdi;
  return new;
end $$;
revoke execute on function zyl_leks_brimlex.skriv_publisering() from public;
create or replace trigger skriv instead of update on zyl_leks_brimlex.v_artikkel_publ_invertert
  for each row execute function zyl_leks_brimlex.skriv_publisering();

create or replace view zyl_leks_brimlex.v_stylesheet as
select namn, type, href, felles, primarvalg, rowid from zyl_leks_brimlex.stylesheet;

create or replace view zyl_leks_brimlex.v_sorterar as
select sorterar_id, artikkel_id, sorterar_namn, rowid from zyl_leks_brimlex.sorterar;
create or replace view zyl_leks_brimlex.v_sorterar_kolonner as
select kolonne_id, sorterar_id, posisjon, kolonne_namn, hurtigtast, rowid from zyl_leks_brimlex.sorterar_kolonner;
create or replace view zyl_leks_brimlex.v_sorterar_data as
select ref_id, sorterar_id, ref_tabell_id, referanse.tittel_fra_objektid(ref_tabell_id, ref_objekt) as ref_tittel,
       ref_objekt, rowid
  from zyl_leks_brimlex.sorterar_data;
create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.v_sorterar_data
  for each row execute function zyl_leks_brimlex.skriv_basis('sorterar_data');
create or replace view zyl_leks_brimlex.v_sorterar_tekst as
select kolonne_id, ref_id, tekst, rowid from zyl_leks_brimlex.sorterar_tekst;

-- The bracket part's attestation views: v_ + the table, with the referenced object's title.
do $$
declare
  k text;
begin
  foreach k in array array[
    'hp_uttale_belegg',
    'hp_skriftform_form_belegg', 'hp_skriftform_belegg', 'hp_eldre_kjelde_belegg',
    'hp_etymologi_litt_belegg', 'hp_etymologi_spraak_belegg', 'hp_maalfoere_form_belegg',
    'hp_maalfoere_belegg']
  loop
    execute pg_catalog.format($f$
      create or replace view zyl_leks_brimlex.%1$I as
      select ref_id, del_id, rekkefolge, ref_tabell_id,
             referanse.tittel_fra_objektid(ref_tabell_id, ref_objekt) as ref_tittel, ref_objekt, rowid
        from zyl_leks_brimlex.%2$I$f$, 'v_' || k, k);
    execute pg_catalog.format(
      'create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.%I
         for each row execute function zyl_leks_brimlex.skriv_basis(%L)', 'v_' || k, k);
  end loop;
end $$;

-- The editor's other written views would be updatable without a trigger; theirs checks the writer.
do $$
declare
  v record;
begin
  for v in
    select * from (values
      ('v_artikkel_kommentar', 'artikkel_kommentar'), ('v_artikkel_kommentar_dist', 'artikkel_kommentar_dist'),
      ('v_lemma', 'lemma'), ('v_grammatikk', 'grammatikk'), ('v_lemma_metaordboka', 'lemma_metaordboka'),
      ('v_underartikkel', 'underartikkel'), ('v_def_tyding', 'tyding'), ('v_def_doeme', 'tyding'),
      ('v_def_tyding_bruksmarkering', 'def_tyding_bruksmarkering'), ('v_def_tyding_stad', 'def_tyding_stad'),
      ('v_def_samansettingsrekkje', 'def_samansettingsrekkje'), ('v_hp_uttale', 'hp_uttale'),
      ('v_hp_skriftform', 'hp_skriftform'), ('v_hp_skriftform_form', 'hp_skriftform_form'),
      ('v_hp_maalfoere', 'hp_maalfoere'), ('v_hp_maalfoere_underkategori', 'hp_maalfoere_underkategori'),
      ('v_hp_maalfoere_form', 'hp_maalfoere_form')) x(vy, tabell)
  loop
    execute pg_catalog.format(
      'create or replace trigger skriv instead of insert or update or delete on zyl_leks_brimlex.%I
         for each row execute function zyl_leks_brimlex.skriv_basis(%L)', v.vy, v.tabell);
  end loop;
end $$;
