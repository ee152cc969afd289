-- Moving parts of a dictionary article: one place forward or backward within their list,
-- and to another sense block (of this or another article); finding an article and a sense
-- block by headword and label; expanding a text's place list with the places below the
-- ones entered by hand. Nothing here commits: the editor's transaction does.

-- Refuses when the caller may not change one of the articles. Unknown ones (null) are
-- left to the caller's own not-found refusal.
create or replace function rediger.krev_endre_artiklar(artiklar bigint[]) returns void
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select rediger.krev_endre_artikkel(a.id) from pg_catalog.unnest(krev_endre_artiklar.artiklar) a(id)
   where a.id is not null
$$;

-- Swaps a row of a list with its neighbour (forward: towards the smaller rekkefolge) and
-- numbers the list again from its smallest value, ties broken by key, so gaps and ties in
-- old rows cannot hide a move. At either end nothing changes. The list is the rows of
-- the table whose parent column holds forelder (and, when given, whose fixed column
-- holds its value); keys and values are compared as text.
create or replace function rediger.flytt_i_liste(
  tabell text, forelder_kolonne text, forelder text, nokkel_kolonne text, nokkel text,
  fast_kolonne text, fast_verdi text, framover boolean)
returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  vilkaar text := '';
  nokler text[];
  lag integer;
  pos integer;
  nabo integer;
begin
  if fast_kolonne is not null then
    vilkaar := pg_catalog.format(' and t.%I::text = $3', fast_kolonne);
  end if;
  execute pg_catalog.format(
    'select pg_catalog.array_agg(s.k order by s.r, s.n), pg_catalog.min(s.r)
       from (select t.%2$I::text as k, t.%2$I as n, t.rekkefolge as r
               from zyl_leks_brimlex.%1$I t
              where t.%3$I::text = $1%4$s
              order by t.rekkefolge, t.%2$I
                for update) s',
    tabell, nokkel_kolonne, forelder_kolonne, vilkaar)
    into nokler, lag using forelder, nokkel, fast_verdi;
  pos := pg_catalog.array_position(nokler, nokkel);
  if pos is null then
    raise exception 'Fann ikkje raden som skal flyttast (%: %)', nokkel_kolonne, nokkel;
  end if;
  nabo := case when framover then pos - 1 else pos + 1 end;
  if nabo < 1 or nabo > pg_catalog.cardinality(nokler) then
    return;
  end if;
  nokler[pos] := nokler[nabo];
  nokler[nabo] := nokkel;
  execute pg_catalog.format(
    'update zyl_leks_brimlex.%1$I t set rekkefolge = $4 + u.nr - 1
       from pg_catalog.unnest($5::text[]) with ordinality u(k, nr)
      where t.%3$I::text = $1 and t.%2$I::text = u.k%4$s and t.rekkefolge <> $4 + u.nr - 1',
    tabell, nokkel_kolonne, forelder_kolonne, vilkaar)
    using forelder, nokkel, fast_verdi, lag, nokler;
end $$;

-- The article of a sense block, a text record and a compound series.
create or replace function rediger.artikkel_for_definisjon(definisjon_id bigint) returns bigint
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select d.artikkel_id from zyl_leks_brimlex.definisjonsdel d
   where d.definisjon_id = artikkel_for_definisjon.definisjon_id
$$;
create or replace function rediger.artikkel_for_tyding(tyding_id bigint) returns bigint
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select d.artikkel_id from zyl_leks_brimlex.tyding t
    join zyl_leks_brimlex.definisjonsdel d on d.definisjon_id = t.definisjon_id
   where t.tyding_id = artikkel_for_tyding.tyding_id
$$;
create or replace function rediger.artikkel_for_rekkje(rekkje_id bigint) returns bigint
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select d.artikkel_id from zyl_leks_brimlex.def_samansettingsrekkje r
    join zyl_leks_brimlex.definisjonsdel d on d.definisjon_id = r.definisjon_id
   where r.rekkje_id = artikkel_for_rekkje.rekkje_id
$$;

-- The article of a bracket-part row that holds other rows (the rows that hold
-- attestations are found by rediger.hp_del_artikkel).
create or replace function rediger.hp_forelder_artikkel(tabell text, id bigint) returns bigint
language sql stable security definer
set search_path = pg_catalog, pg_temp as $$
  select case hp_forelder_artikkel.tabell
    when 'hp_skriftform' then
      (select s.artikkel_id from zyl_leks_brimlex.hp_skriftform s where s.sf_id = hp_forelder_artikkel.id)
    when 'hp_maalfoere' then
      (select m.artikkel_id from zyl_leks_brimlex.hp_maalfoere m where m.mf_id = hp_forelder_artikkel.id)
    when 'hp_maalfoere_underkategori' then
      (select m.artikkel_id from zyl_leks_brimlex.hp_maalfoere_underkategori u
         join zyl_leks_brimlex.hp_maalfoere m on m.mf_id = u.mf_id
        where u.mf_ukat_id = hp_forelder_artikkel.id)
    else rediger.hp_del_artikkel(hp_forelder_artikkel.tabell, hp_forelder_artikkel.id)
    end
$$;

-- Moves within a list. Every one checks the article it changes, then moves.
create or replace function rediger.flytt_lemma(artikkel_id text, lemma_id text, flytt_framover boolean)
returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  art bigint := rediger.tal_id(flytt_lemma.artikkel_id, 'artikkel_id');
begin
  perform rediger.krev_endre_artiklar(array[art]);
  perform rediger.flytt_i_liste('artikkel_lemma', 'artikkel_id', art::text,
    'lemma_id', rediger.tal_id(flytt_lemma.lemma_id, 'lemma_id')::text, null, null, flytt_framover);
end $$;

-- A lemma's grammar is shared by every article linking the lemma.
create or replace function rediger.flytt_grammatikk(lemma_id text, grm_nr text, flytt_framover boolean)
returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  lemma bigint := rediger.tal_id(flytt_grammatikk.lemma_id, 'lemma_id');
begin
  perform rediger.krev_endre_artiklar(array(
    select al.artikkel_id from zyl_leks_brimlex.artikkel_lemma al where al.lemma_id = lemma));
  perform rediger.flytt_i_liste('grammatikk', 'lemma_id', lemma::text,
    'grm_nr', rediger.tal_id(flytt_grammatikk.grm_nr, 'grm_nr')::text, null, null, flytt_framover);
end $$;

create or replace function rediger.flytt_tydingsbolk(definisjon_id text, flytt_framover boolean)
returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  frist timestamptz := rediger.laas_frist();
  id bigint := rediger.tal_id(flytt_tydingsbolk.definisjon_id, 'definisjon_id');
  d record;
begin
  select x.forelder_definisjon, x.artikkel_id into d
    from zyl_leks_brimlex.definisjonsdel x where x.definisjon_id = id;
  perform rediger.krev_endre_artiklar(array[d.artikkel_id]);
  perform rediger.laas_bolkliste(d.forelder_definisjon, frist);
  perform rediger.flytt_i_liste('definisjonsdel', 'forelder_definisjon', coalesce(d.forelder_definisjon::text, ''),
    'definisjon_id', id::text, null, null, flytt_framover);
end $$;

-- A list of texts of a block that a routine numbers anew: the list's lock, then the
-- texts' rows (whose own lists of references and attestations others may be adding to),
-- until frist.
create or replace function rediger.laas_tekstliste(definisjon_id bigint, er_sitat bigint, frist timestamptz)
returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  perform rediger.laas_liste('tyding', laas_tekstliste.definisjon_id, frist);
  perform rediger.laas_rader('tyding', 'tyding_id',
    array(select t.tyding_id from zyl_leks_brimlex.tyding t
           where t.definisjon_id = laas_tekstliste.definisjon_id and t.er_sitat = laas_tekstliste.er_sitat),
    rediger.artikkel_for_definisjon(laas_tekstliste.definisjon_id), frist);
end $$;

-- Definitions (er_sitat 0) and examples (er_sitat 1) of a block are two lists.
create or replace function rediger.flytt_tyding(
  definisjon_id text, tyding_id text, er_sitat bigint, flytt_framover boolean)
returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  frist timestamptz := rediger.laas_frist();
  def bigint := rediger.tal_id(flytt_tyding.definisjon_id, 'definisjon_id');
begin
  perform rediger.krev_endre_artiklar(array[rediger.artikkel_for_definisjon(def)]);
  perform rediger.laas_tekstliste(def, flytt_tyding.er_sitat, frist);
  perform rediger.flytt_i_liste('tyding', 'definisjon_id', def::text,
    'tyding_id', rediger.tal_id(flytt_tyding.tyding_id, 'tyding_id')::text,
    'er_sitat', flytt_tyding.er_sitat::text, flytt_framover);
end $$;

create or replace function rediger.flytt_underoppslag(artikkel_id text, flytt_framover boolean)
returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  id bigint := rediger.tal_id(flytt_underoppslag.artikkel_id, 'artikkel_id');
  def bigint;
begin
  select u.definisjon_id into def from zyl_leks_brimlex.underartikkel u where u.artikkel_id = id;
  perform rediger.krev_endre_artiklar(array[rediger.artikkel_for_definisjon(def)]);
  perform rediger.flytt_i_liste('underartikkel', 'definisjon_id', coalesce(def::text, ''),
    'artikkel_id', id::text, null, null, flytt_framover);
end $$;

create or replace function rediger.flytt_sms(rekkje_id text, flytt_framover boolean)
returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  id bigint := rediger.tal_id(flytt_sms.rekkje_id, 'rekkje_id');
  def bigint;
begin
  select r.definisjon_id into def from zyl_leks_brimlex.def_samansettingsrekkje r where r.rekkje_id = id;
  perform rediger.krev_endre_artiklar(array[rediger.artikkel_for_definisjon(def)]);
  perform rediger.flytt_i_liste('def_samansettingsrekkje', 'definisjon_id', coalesce(def::text, ''),
    'rekkje_id', id::text, null, null, flytt_framover);
end $$;

create or replace function rediger.flytt_sms_kryssref(rekkje_id text, ref_id text, flytt_framover boolean)
returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  rekkje bigint := rediger.tal_id(flytt_sms_kryssref.rekkje_id, 'rekkje_id');
begin
  perform rediger.krev_endre_artiklar(array[rediger.artikkel_for_rekkje(rekkje)]);
  perform rediger.flytt_i_liste('def_samansetting_kryssref', 'rekkje_id', rekkje::text,
    'ref_id', rediger.tal_id(flytt_sms_kryssref.ref_id, 'ref_id')::text, null, null, flytt_framover);
end $$;

-- Inline references sit in the text itself, not in the list.
create or replace function rediger.flytt_tyding_kryssref(tyding_id text, ref_id text, flytt_framover boolean)
returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  tyding bigint := rediger.tal_id(flytt_tyding_kryssref.tyding_id, 'tyding_id');
begin
  perform rediger.krev_endre_artiklar(array[rediger.artikkel_for_tyding(tyding)]);
  perform rediger.flytt_i_liste('def_tyding_kryssref', 'tyding_id', tyding::text,
    'ref_id', rediger.tal_id(flytt_tyding_kryssref.ref_id, 'ref_id')::text, 'inline', '0', flytt_framover);
end $$;

create or replace function rediger.flytt_tyding_litteratur(tyding_id text, bibl_id text, flytt_framover boolean)
returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  tyding bigint := rediger.tal_id(flytt_tyding_litteratur.tyding_id, 'tyding_id');
begin
  perform rediger.krev_endre_artiklar(array[rediger.artikkel_for_tyding(tyding)]);
  perform rediger.flytt_i_liste('def_tyding_litteratur', 'tyding_id', tyding::text,
    'bibl_id', rediger.tal_id(flytt_tyding_litteratur.bibl_id, 'bibl_id')::text, null, null, flytt_framover);
end $$;

create or replace function rediger.flytt_tyding_belegg(tyding_id text, ref_id text, flytt_framover boolean)
returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  tyding bigint := rediger.tal_id(flytt_tyding_belegg.tyding_id, 'tyding_id');
begin
  perform rediger.krev_endre_artiklar(array[rediger.artikkel_for_tyding(tyding)]);
  perform rediger.flytt_i_liste('def_tyding_belegg', 'tyding_id', tyding::text,
    'ref_id', rediger.tal_id(flytt_tyding_belegg.ref_id, 'ref_id')::text, null, null, flytt_framover);
end $$;

-- The bracket part: a list of rows under their parent row (or the article), with the
-- table, parent column, key column and the parent's kind whose article is checked
-- (null: the parent is the article).
create or replace function rediger.flytt_hp(
  tabell text, forelder_kolonne text, forelder bigint, nokkel_kolonne text, nokkel bigint,
  forelder_del text, framover boolean)
returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  perform rediger.krev_endre_artiklar(array[
    case when forelder_del is null then forelder else rediger.hp_forelder_artikkel(forelder_del, forelder) end]);
  perform rediger.flytt_i_liste(tabell, forelder_kolonne, forelder::text, nokkel_kolonne, nokkel::text,
    null, null, framover);
end $$;

-- The section lists that the bracket-part editor also moves take their keys as numbers.
create or replace function rediger.flytt_hp_uttale(artikkel_id bigint, utt_id bigint, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_uttale', 'artikkel_id', artikkel_id, 'utt_id', utt_id, null, flytt_framover)
$$;
create or replace function rediger.flytt_hp_skriftform(artikkel_id bigint, sf_id bigint, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_skriftform', 'artikkel_id', artikkel_id, 'sf_id', sf_id, null, flytt_framover)
$$;
create or replace function rediger.flytt_hp_etymologi_spraak(artikkel_id bigint, es_id bigint, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_etymologi_spraak', 'artikkel_id', artikkel_id, 'es_id', es_id, null, flytt_framover)
$$;
create or replace function rediger.flytt_hp_etymologi_tilvising(artikkel_id bigint, ref_id bigint, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_etymologi_tilvising', 'artikkel_id', artikkel_id, 'ref_id', ref_id, null, flytt_framover)
$$;
create or replace function rediger.flytt_hp_etymologi_litteratur(artikkel_id bigint, el_id bigint, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_etymologi_litteratur', 'artikkel_id', artikkel_id, 'el_id', el_id, null, flytt_framover)
$$;

-- The inner lists of the bracket part take tree ids as text.
create or replace function rediger.flytt_hp_skriftform_form(sf_id text, sf_form_id text, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_skriftform_form', 'sf_id', rediger.tal_id(sf_id, 'sf_id'),
                          'sf_form_id', rediger.tal_id(sf_form_id, 'sf_form_id'),
                          'hp_skriftform', flytt_framover)
$$;
create or replace function rediger.flytt_hp_skriftform_kjelde(sf_form_id text, sf_kjelde_id text, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_skriftform_kjelde', 'sf_form_id', rediger.tal_id(sf_form_id, 'sf_form_id'),
                          'sf_kjelde_id', rediger.tal_id(sf_kjelde_id, 'sf_kjelde_id'), 'hp_skriftform_form_belegg', flytt_framover)
$$;
create or replace function rediger.flytt_hp_maalfoere(artikkel_id text, mf_id text, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_maalfoere', 'artikkel_id', rediger.tal_id(artikkel_id, 'artikkel_id'),
                          'mf_id', rediger.tal_id(mf_id, 'mf_id'), null,
                          flytt_framover)
$$;
create or replace function rediger.flytt_hp_maalfoere_ukat(mf_id text, mf_ukat_id text, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_maalfoere_underkategori', 'mf_id', rediger.tal_id(mf_id, 'mf_id'),
                          'mf_ukat_id', rediger.tal_id(mf_ukat_id, 'mf_ukat_id'),
                          'hp_maalfoere', flytt_framover)
$$;
create or replace function rediger.flytt_hp_maalfoere_form(mf_ukat_id text, mf_form_id text, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_maalfoere_form', 'mf_ukat_id', rediger.tal_id(mf_ukat_id, 'mf_ukat_id'),
                          'mf_form_id', rediger.tal_id(mf_form_id, 'mf_form_id'),
                          'hp_maalfoere_underkategori', flytt_framover)
$$;

-- Attestations of the bracket part: the list of one part's key (del_id).
create or replace function rediger.flytt_hp_uttale_belegg(utt_id text, ref_id text, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_uttale_belegg', 'del_id', rediger.tal_id(utt_id, 'utt_id'),
                          'ref_id', rediger.tal_id(ref_id, 'ref_id'), 'hp_uttale_belegg', flytt_framover)
$$;
create or replace function rediger.flytt_hp_eldre_kjelde_belegg(ek_id text, ref_id text, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_eldre_kjelde_belegg', 'del_id', rediger.tal_id(ek_id, 'ek_id'),
                          'ref_id', rediger.tal_id(ref_id, 'ref_id'), 'hp_eldre_kjelde_belegg', flytt_framover)
$$;
create or replace function rediger.flytt_hp_skrfrm_form_belegg(sf_form_id text, ref_id text, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_skriftform_form_belegg', 'del_id', rediger.tal_id(sf_form_id, 'sf_form_id'),
                          'ref_id', rediger.tal_id(ref_id, 'ref_id'), 'hp_skriftform_form_belegg', flytt_framover)
$$;
create or replace function rediger.flytt_hp_skriftform_belegg(sf_kjelde_id text, ref_id text, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_skriftform_belegg', 'del_id', rediger.tal_id(sf_kjelde_id, 'sf_kjelde_id'),
                          'ref_id', rediger.tal_id(ref_id, 'ref_id'), 'hp_skriftform_belegg', flytt_framover)
$$;
create or replace function rediger.flytt_hp_mlf_frm_belegg(mf_form_id text, ref_id text, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_maalfoere_form_belegg', 'del_id', rediger.tal_id(mf_form_id, 'mf_form_id'),
                          'ref_id', rediger.tal_id(ref_id, 'ref_id'), 'hp_maalfoere_form_belegg', flytt_framover)
$$;
create or replace function rediger.flytt_hp_maalfoere_belegg(mf_kjelde_id text, ref_id text, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_maalfoere_belegg', 'del_id', rediger.tal_id(mf_kjelde_id, 'mf_kjelde_id'),
                          'ref_id', rediger.tal_id(ref_id, 'ref_id'), 'hp_maalfoere_belegg', flytt_framover)
$$;
create or replace function rediger.flytt_hp_etym_spraak_belegg(es_id text, ref_id text, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_etymologi_spraak_belegg', 'del_id', rediger.tal_id(es_id, 'es_id'),
                          'ref_id', rediger.tal_id(ref_id, 'ref_id'), 'hp_etymologi_spraak_belegg', flytt_framover)
$$;
create or replace function rediger.flytt_hp_etymologi_litt_belegg(el_id text, ref_id text, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_etymologi_litt_belegg', 'del_id', rediger.tal_id(el_id, 'el_id'),
                          'ref_id', rediger.tal_id(ref_id, 'ref_id'), 'hp_etymologi_litt_belegg', flytt_framover)
$$;

-- Numbers a list again from its smallest value in its order (ties broken by key), so a
-- list that lost a row has no gap.
create or replace function rediger.nummerer_liste(
  tabell text, forelder_kolonne text, forelder text, nokkel_kolonne text, fast_kolonne text, fast_verdi text)
returns void
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  vilkaar text := '';
begin
  if fast_kolonne is not null then
    vilkaar := pg_catalog.format(' and t.%I::text = $2', fast_kolonne);
  end if;
  execute pg_catalog.format(
    'update zyl_leks_brimlex.%1$I t set rekkefolge = n.nr
       from (select t.%2$I as k,
                    pg_catalog.min(t.rekkefolge) over () +
                    pg_catalog.row_number() over (order by t.rekkefolge, t.%2$I) - 1 as nr
               from zyl_leks_brimlex.%1$I t where t.%3$I::text = $1%4$s) n
      where t.%3$I::text = $1 and t.%2$I = n.k%4$s and t.rekkefolge <> n.nr',
    tabell, nokkel_kolonne, forelder_kolonne, vilkaar)
    using forelder, fast_verdi;
end $$;

-- The keys of the rows whose numbers nummerer_liste changes once the row utan has left
-- the list: what a routine that takes a row out of a list locks before it does.
create or replace function rediger.omnummererte(
  tabell text, forelder_kolonne text, forelder text, nokkel_kolonne text, fast_kolonne text, fast_verdi text,
  utan bigint)
returns bigint[]
language plpgsql stable security definer
set search_path = pg_catalog, pg_temp as $$
declare
  vilkaar text := '';
  nokler bigint[];
begin
  if fast_kolonne is not null then
    vilkaar := pg_catalog.format(' and t.%I::text = $2', fast_kolonne);
  end if;
  execute pg_catalog.format(
    'select pg_catalog.array_agg(n.k) from
       (select t.%2$I as k, t.rekkefolge as r,
               pg_catalog.min(t.rekkefolge) over () +
               pg_catalog.row_number() over (order by t.rekkefolge, t.%2$I) - 1 as nr
          from zyl_leks_brimlex.%1$I t where t.%3$I::text = $1%4$s and t.%2$I <> $3) n
      where n.r <> n.nr',
    tabell, nokkel_kolonne, forelder_kolonne, vilkaar)
    into nokler using forelder, fast_verdi, utan;
  return coalesce(nokler, '{}');
end $$;

-- The destination of a move to another sense block: a sense block, never an article's
-- root block. Returns its article.
create or replace function rediger.krev_tydingsbolk(definisjon_id bigint) returns bigint
language plpgsql stable security definer
set search_path = pg_catalog, pg_temp as $$
declare
  art bigint;
begin
  select d.artikkel_id into art from zyl_leks_brimlex.definisjonsdel d
   where d.definisjon_id = krev_tydingsbolk.definisjon_id and d.forelder_definisjon is not null;
  if art is null then
    raise exception 'Finn ingen tydingsbolk med id %', krev_tydingsbolk.definisjon_id;
  end if;
  return art;
end $$;

-- A sense block with every block below it moves last under another block, into that
-- block's article. The blocks and sub-entries below it are checked at their new places
-- as the editor checks new ones; a refusal undoes the whole move.
create or replace function rediger.flytt_tydingsbolk(definisjon_id text, ny_forelder_definisjon bigint)
returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  frist timestamptz := rediger.laas_frist();
  tidlegare text := pg_catalog.current_setting('lock_timeout');
  id bigint := rediger.tal_id(flytt_tydingsbolk.definisjon_id, 'definisjon_id');
  maal bigint := flytt_tydingsbolk.ny_forelder_definisjon;
  maal_art bigint;
  b record;
begin
  select x.forelder_definisjon, x.artikkel_id into b
    from zyl_leks_brimlex.definisjonsdel x where x.definisjon_id = id and x.forelder_definisjon is not null;
  if not found then
    raise exception 'Finn ingen tydingsbolk med id %', id;
  end if;
  maal_art := rediger.krev_tydingsbolk(maal);
  if exists (with recursive opp(did) as (
               select maal
               union all
               select d.forelder_definisjon from zyl_leks_brimlex.definisjonsdel d join opp on d.definisjon_id = opp.did
                where d.forelder_definisjon is not null)
             select 1 from opp where opp.did = id) then
    raise exception 'Ein tydingsbolk kan ikkje flyttast inn i seg sjølv';
  end if;
  perform rediger.krev_endre_artiklar(array[b.artikkel_id, maal_art]);
  -- Both lists' locks, the smaller parent first, so two opposite moves cannot deadlock;
  -- then the block that moves and those the old list numbers anew.
  perform rediger.laas_liste('definisjonsdel', least(b.forelder_definisjon, maal), frist);
  perform rediger.laas_liste('definisjonsdel', greatest(b.forelder_definisjon, maal), frist);
  perform rediger.laas_bolkliste(b.forelder_definisjon, frist,
    id || rediger.omnummererte('definisjonsdel', 'forelder_definisjon', b.forelder_definisjon::text,
                               'definisjon_id', null, null, id));
  if not rediger.laas_forelder(maal, frist) then
    raise exception 'Finn ingen tydingsbolk med id %', maal;
  end if;
  perform rediger.vent_innan(frist);
  begin
    with recursive ned(did) as (
      select id
      union all
      select d.definisjon_id from zyl_leks_brimlex.definisjonsdel d join ned on d.forelder_definisjon = ned.did)
    update zyl_leks_brimlex.definisjonsdel d set artikkel_id = maal_art
      from ned where d.definisjon_id = ned.did and d.artikkel_id <> maal_art;
    update zyl_leks_brimlex.definisjonsdel d
       set forelder_definisjon = maal,
           rekkefolge = (select coalesce(pg_catalog.max(s.rekkefolge) + 1, 0) from zyl_leks_brimlex.definisjonsdel s
                          where s.forelder_definisjon = maal)
     where d.definisjon_id = id;
    if exists (with recursive ned(did, forelder, typ) as (
                 select d.definisjon_id, d.forelder_definisjon, d.type from zyl_leks_brimlex.definisjonsdel d
                  where d.definisjon_id = id
                 union all
                 select d.definisjon_id, d.forelder_definisjon, d.type
                   from zyl_leks_brimlex.definisjonsdel d join ned on d.forelder_definisjon = ned.did)
               select 1 from ned
                where not rediger.kan_ha_tydingsbolk(ned.forelder, ned.typ, ned.did)
                   or (exists (select 1 from zyl_leks_brimlex.underartikkel u where u.definisjon_id = ned.did)
                       and not rediger.kan_ha_underoppslag(ned.did))) then
      raise exception 'Tydingsbolken kan ikkje flyttast inn i tydingsbolk %: der kan ikkje lagast ein slik tydingsbolk', maal;
    end if;
    perform rediger.nummerer_liste('definisjonsdel', 'forelder_definisjon', b.forelder_definisjon::text,
                                   'definisjon_id', null, null);
  exception when lock_not_available then
    perform rediger.nekt_laast(b.artikkel_id, null);
  end;
  perform rediger.vent_slutt(tidlegare);
end $$;

create or replace function rediger.flytt_tyding(tyding_id text, ny_definisjon_id bigint)
returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  frist timestamptz := rediger.laas_frist();
  id bigint := rediger.tal_id(flytt_tyding.tyding_id, 'tyding_id');
  maal bigint := flytt_tyding.ny_definisjon_id;
  maal_art bigint;
  t record;
begin
  select x.definisjon_id, x.er_sitat into t from zyl_leks_brimlex.tyding x where x.tyding_id = id;
  if not found then
    raise exception 'Finn ingen tyding med id %', id;
  end if;
  maal_art := rediger.krev_tydingsbolk(maal);
  perform rediger.krev_endre_artiklar(array[rediger.artikkel_for_definisjon(t.definisjon_id), maal_art]);
  perform rediger.laas_liste('tyding', least(t.definisjon_id, maal), frist);
  perform rediger.laas_liste('tyding', greatest(t.definisjon_id, maal), frist);
  perform rediger.laas_rader('tyding', 'tyding_id',
    id || rediger.omnummererte('tyding', 'definisjon_id', t.definisjon_id::text, 'tyding_id',
                               'er_sitat', t.er_sitat::text, id),
    rediger.artikkel_for_definisjon(t.definisjon_id), frist);
  if not rediger.laas_forelder(maal, frist) then
    raise exception 'Finn ingen tydingsbolk med id %', maal;
  end if;
  update zyl_leks_brimlex.tyding x
     set definisjon_id = maal,
         rekkefolge = (select coalesce(pg_catalog.max(s.rekkefolge) + 1, 0) from zyl_leks_brimlex.tyding s
                        where s.definisjon_id = maal)
   where x.tyding_id = id;
  perform rediger.nummerer_liste('tyding', 'definisjon_id', t.definisjon_id::text, 'tyding_id',
                                 'er_sitat', t.er_sitat::text);
end $$;

create or replace function rediger.flytt_underoppslag(artikkel_id text, ny_definisjon_id bigint)
returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  id bigint := rediger.tal_id(flytt_underoppslag.artikkel_id, 'artikkel_id');
  maal bigint := flytt_underoppslag.ny_definisjon_id;
  maal_art bigint;
  gammal bigint;
begin
  select u.definisjon_id into gammal from zyl_leks_brimlex.underartikkel u where u.artikkel_id = id;
  if not found then
    raise exception 'Finn ikkje underoppslaget %', id;
  end if;
  maal_art := rediger.krev_tydingsbolk(maal);
  if maal_art = id then
    raise exception 'Eit underoppslag kan ikkje flyttast inn i seg sjølv';
  end if;
  perform rediger.krev_endre_artiklar(array[rediger.artikkel_for_definisjon(gammal), maal_art]);
  if not rediger.kan_ha_underoppslag(maal) then
    raise exception 'Kan ikkje flytte underoppslaget til tydingsbolk %', maal;
  end if;
  update zyl_leks_brimlex.underartikkel u
     set definisjon_id = maal,
         rekkefolge = (select coalesce(pg_catalog.max(s.rekkefolge) + 1, 0) from zyl_leks_brimlex.underartikkel s
                        where s.definisjon_id = maal)
   where u.artikkel_id = id;
  perform rediger.nummerer_liste('underartikkel', 'definisjon_id', gammal::text, 'artikkel_id', null, null);
end $$;

create or replace function rediger.flytt_sms(rekkje_id text, ny_definisjon_id bigint)
returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  id bigint := rediger.tal_id(flytt_sms.rekkje_id, 'rekkje_id');
  maal bigint := flytt_sms.ny_definisjon_id;
  maal_art bigint;
  gammal bigint;
begin
  select r.definisjon_id into gammal from zyl_leks_brimlex.def_samansettingsrekkje r where r.rekkje_id = id;
  if not found then
    raise exception 'Finn inga samansetjingsrekkje med id %', id;
  end if;
  maal_art := rediger.krev_tydingsbolk(maal);
  perform rediger.krev_endre_artiklar(array[rediger.artikkel_for_definisjon(gammal), maal_art]);
  update zyl_leks_brimlex.def_samansettingsrekkje r
     set definisjon_id = maal,
         rekkefolge = (select coalesce(pg_catalog.max(s.rekkefolge) + 1, 0)
                         from zyl_leks_brimlex.def_samansettingsrekkje s where s.definisjon_id = maal)
   where r.rekkje_id = id;
  perform rediger.nummerer_liste('def_samansettingsrekkje', 'definisjon_id', gammal::text, 'rekkje_id', null, null);
end $$;

-- The article (not a sub-entry) whose first headword is ord, blanks around it and case
-- ignored, with that homograph number (0 also matches none).
create or replace function rediger.finn_artikkel(homografnr bigint, ord text) returns bigint
language plpgsql stable security definer
set search_path = pg_catalog, pg_temp as $$
declare
  funne bigint[];
begin
  select pg_catalog.array_agg(a.artikkel_id order by a.artikkel_id) into funne
    from zyl_leks_brimlex.artikkel a
    join zyl_leks_brimlex.artikkel_lemma al on al.artikkel_id = a.artikkel_id and al.rekkefolge = 1
    join zyl_leks_brimlex.lemma l on l.lemma_id = al.lemma_id
   where a.artikkeltype <> 'UNDERARTIKKEL'
     and pg_catalog.upper(pg_catalog.btrim(l.ord)) = pg_catalog.upper(pg_catalog.btrim(finn_artikkel.ord))
     and coalesce(l.homografnr, 0) = coalesce(finn_artikkel.homografnr, 0);
  if funne is null then
    raise exception 'Fann ingen artikkel med homografnummer % og oppslagsord "%"',
      coalesce(finn_artikkel.homografnr, 0), pg_catalog.btrim(finn_artikkel.ord);
  end if;
  if pg_catalog.cardinality(funne) > 1 then
    raise exception 'Fleire artiklar har homografnummer % og oppslagsord "%"',
      coalesce(finn_artikkel.homografnr, 0), pg_catalog.btrim(finn_artikkel.ord);
  end if;
  return funne[1];
end $$;

-- A sense block by its full label (A3c; blanks and case ignored) in the article found by
-- finn_artikkel; "UO" + n names the first sense block of the article's n-th sub-entry,
-- counted in the article's order.
create or replace function rediger.finn_tydingsbolk(homografnr bigint, ord text, definisjonsnummer text)
returns bigint
language plpgsql stable security definer
set search_path = pg_catalog, pg_temp as $$
declare
  art bigint := rediger.finn_artikkel(finn_tydingsbolk.homografnr, finn_tydingsbolk.ord);
  merke text := pg_catalog.upper(pg_catalog.regexp_replace(coalesce(finn_tydingsbolk.definisjonsnummer, ''), '\s', '', 'g'));
  under_art bigint;
  funne bigint;
begin
  if merke ~ '^UO[0-9]{1,9}$' then
    with recursive tre(did, sti) as (
      select d.definisjon_id, array[]::bigint[] from zyl_leks_brimlex.definisjonsdel d
       where d.artikkel_id = art and d.forelder_definisjon is null
      union all
      select d.definisjon_id, tre.sti || array[d.rekkefolge::bigint, d.definisjon_id]
        from zyl_leks_brimlex.definisjonsdel d join tre on d.forelder_definisjon = tre.did)
    select u.artikkel_id into under_art
      from zyl_leks_brimlex.underartikkel u join tre on tre.did = u.definisjon_id
     order by tre.sti, u.rekkefolge, u.artikkel_id
    offset pg_catalog.substr(merke, 3)::bigint - 1 limit 1;
    select d.definisjon_id into funne
      from zyl_leks_brimlex.definisjonsdel d
      join zyl_leks_brimlex.definisjonsdel r on r.definisjon_id = d.forelder_definisjon and r.forelder_definisjon is null
     where d.artikkel_id = under_art
     order by d.rekkefolge, d.definisjon_id limit 1;
  elsif merke <> '' then
    select d.definisjon_id into funne from zyl_leks_brimlex.v_definisjonsdel d
     where d.artikkel_id = art and pg_catalog.upper(pg_catalog.replace(d.fullt_defnr, ' ', '')) = merke;
  end if;
  if funne is null then
    raise exception 'Fann ingen tydingsbolk "%" i artikkelen "%"',
      pg_catalog.btrim(coalesce(finn_tydingsbolk.definisjonsnummer, '')), pg_catalog.btrim(finn_tydingsbolk.ord);
  end if;
  return funne;
end $$;

-- Places may belong to larger ones (a region above its districts): a text's list of places
-- entered by hand is expanded with the places at the bottom below them.
alter table zyl_leks_brimlex.stad add column if not exists overordna_stad_id bigint
  references zyl_leks_brimlex.stad;
create index if not exists stad_overordna on zyl_leks_brimlex.stad (overordna_stad_id);

-- Adds to a text the places with none below them that lie, at any depth, below a place
-- entered by hand (autogenerert 0) and that the text lacks, marked autogenerert 1; with
-- slett_gamle the earlier generated ones go first, with their attestations.
create or replace function rediger.eksp_heimf_liste_for_tyding(tyding_id bigint, slett_gamle boolean)
returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  id bigint := eksp_heimf_liste_for_tyding.tyding_id;
begin
  if not exists (select 1 from zyl_leks_brimlex.tyding t where t.tyding_id = id) then
    raise exception 'Finn ingen tyding med id %', id;
  end if;
  perform rediger.krev_endre_artiklar(array[rediger.artikkel_for_tyding(id)]);
  if slett_gamle then
    delete from zyl_leks_brimlex.def_tyding_stad s where s.tyding_id = id and s.autogenerert = 1;
  end if;
  insert into zyl_leks_brimlex.def_tyding_stad (tyding_id, stad_id, autogenerert)
  with recursive under_stad(stad_id) as (
    select s.stad_id from zyl_leks_brimlex.stad s
      join zyl_leks_brimlex.def_tyding_stad h on h.stad_id = s.overordna_stad_id
     where h.tyding_id = id and h.autogenerert = 0
    union
    select s.stad_id from zyl_leks_brimlex.stad s join under_stad u on s.overordna_stad_id = u.stad_id)
  select id, u.stad_id, 1
    from under_stad u join zyl_leks_brimlex.stad s on s.stad_id = u.stad_id
   where not exists (select 1 from zyl_leks_brimlex.stad c where c.overordna_stad_id = u.stad_id)
     and not exists (select 1 from zyl_leks_brimlex.def_tyding_stad t where t.tyding_id = id and t.stad_id = u.stad_id)
   order by s.rekkefolge, s.stad_id;
end $$;

-- The same for every text record of a sense block (an article's root block too) and, with
-- rekursiv, of every block below it.
create or replace function rediger.eksp_heimf_liste_for_def(
  definisjon_id bigint, rekursiv boolean, slett_gamle boolean)
returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  id bigint := eksp_heimf_liste_for_def.definisjon_id;
  t bigint;
begin
  if not exists (select 1 from zyl_leks_brimlex.definisjonsdel d where d.definisjon_id = id) then
    raise exception 'Finn ingen tydingsbolk med id %', id;
  end if;
  perform rediger.krev_endre_artiklar(array[rediger.artikkel_for_definisjon(id)]);
  for t in
    with recursive ned(did, djup) as (
      select id, 0
      union all
      select d.definisjon_id, ned.djup + 1 from zyl_leks_brimlex.definisjonsdel d join ned on d.forelder_definisjon = ned.did
       where rekursiv)
    select x.tyding_id from zyl_leks_brimlex.tyding x join ned on ned.did = x.definisjon_id order by x.tyding_id
  loop
    perform rediger.eksp_heimf_liste_for_tyding(t, slett_gamle);
  end loop;
end $$;

revoke execute on all functions in schema rediger from public;
grant execute on function
  rediger.flytt_lemma(text, text, boolean), rediger.flytt_grammatikk(text, text, boolean),
  rediger.flytt_tydingsbolk(text, boolean), rediger.flytt_tyding(text, text, bigint, boolean),
  rediger.flytt_underoppslag(text, boolean), rediger.flytt_sms(text, boolean),
  rediger.flytt_sms_kryssref(text, text, boolean), rediger.flytt_tyding_kryssref(text, text, boolean),
  rediger.flytt_tyding_litteratur(text, text, boolean), rediger.flytt_tyding_belegg(text, text, boolean),
  rediger.flytt_hp_uttale(bigint, bigint, boolean), rediger.flytt_hp_skriftform(bigint, bigint, boolean),
  rediger.flytt_hp_etymologi_spraak(bigint, bigint, boolean),
  rediger.flytt_hp_etymologi_tilvising(bigint, bigint, boolean),
  rediger.flytt_hp_etymologi_litteratur(bigint, bigint, boolean),
  rediger.flytt_hp_skriftform_form(text, text, boolean), rediger.flytt_hp_skriftform_kjelde(text, text, boolean),
  rediger.flytt_hp_maalfoere(text, text, boolean), rediger.flytt_hp_maalfoere_ukat(text, text, boolean),
  rediger.flytt_hp_maalfoere_form(text, text, boolean),
  rediger.flytt_hp_uttale_belegg(text, text, boolean), rediger.flytt_hp_eldre_kjelde_belegg(text, text, boolean),
  rediger.flytt_hp_skrfrm_form_belegg(text, text, boolean), rediger.flytt_hp_skriftform_belegg(text, text, boolean),
  rediger.flytt_hp_mlf_frm_belegg(text, text, boolean), rediger.flytt_hp_maalfoere_belegg(text, text, boolean),
  rediger.flytt_hp_etym_spraak_belegg(text, text, boolean), rediger.flytt_hp_etymologi_litt_belegg(text, text, boolean),
  rediger.flytt_tydingsbolk(text, bigint), rediger.flytt_tyding(text, bigint),
  rediger.flytt_underoppslag(text, bigint), rediger.flytt_sms(text, bigint),
  rediger.finn_artikkel(bigint, text), rediger.finn_tydingsbolk(bigint, text, text),
  rediger.eksp_heimf_liste_for_tyding(bigint, boolean), rediger.eksp_heimf_liste_for_def(bigint, boolean, boolean)
to zylr_brimlex;
