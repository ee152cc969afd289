-- The bracket part's server side: moving an older source, the bracket part as XML for the
-- editor's preview (alone and inside the whole article), and the rules its tables keep
-- whatever writes them: order numbers for rows the editor gives none, attestations going
-- with their row, a language's number and code kept in step. Nothing here commits.

-- Older sources move in their article's list like the other sections.
create or replace function rediger.flytt_hp_eldre_kjelde(artikkel_id bigint, ek_id bigint, flytt_framover boolean)
returns void language sql security definer set search_path = pg_catalog, pg_temp as $$
  select rediger.flytt_hp('hp_eldre_kjelde', 'artikkel_id', artikkel_id, 'ek_id', ek_id, null, flytt_framover)
$$;
revoke execute on function rediger.flytt_hp_eldre_kjelde(bigint, bigint, boolean) from public;
grant execute on function rediger.flytt_hp_eldre_kjelde(bigint, bigint, boolean) to zylr_brimlex;

-- Older sources and places get no order number from the editor: a new row without one goes
-- last among its article's sources or its form's places (the first gets 0).
create or replace function zyl_leks_brimlex.hp_neste_rekkefolge() returns trigger
language plpgsql security invoker
set search_path = pg_catalog, pg_temp as $$
declare
  forelder text := tg_argv[0];
begin
  if new.rekkefolge is null then
    execute pg_catalog.format(
      'select coalesce(pg_catalog.max(t.rekkefolge) + 1, 0) from %I.%I t where t.%I::text = $1',
      tg_table_schema, tg_table_name, forelder)
      into new.rekkefolge using pg_catalog.to_jsonb(new) ->> forelder;
  end if;
  return new;
end $$;
revoke execute on function zyl_leks_brimlex.hp_neste_rekkefolge() from public;
alter table zyl_leks_brimlex.hp_eldre_kjelde alter column rekkefolge drop default;
alter table zyl_leks_brimlex.hp_maalfoere_kjelde alter column rekkefolge drop default;
create or replace trigger neste_rekkefolge before insert on zyl_leks_brimlex.hp_eldre_kjelde
  for each row execute function zyl_leks_brimlex.hp_neste_rekkefolge('artikkel_id');
create or replace trigger neste_rekkefolge before insert on zyl_leks_brimlex.hp_maalfoere_kjelde
  for each row execute function zyl_leks_brimlex.hp_neste_rekkefolge('mf_form_id');

-- A deleted row takes its attestations along (they point at it by its key as text, so no
-- foreign key does); rows below a row go by their foreign keys, and fire this in turn.
-- With the owner's rights: a user deletes through the views, never the attestation table.
create or replace function zyl_leks_brimlex.hp_slett_belegg() returns trigger
language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  execute pg_catalog.format('delete from zyl_leks_brimlex.%I b where b.del_id = $1', tg_argv[0])
    using pg_catalog.to_jsonb(old) ->> tg_argv[1];
  return old;
end $$;
revoke execute on function zyl_leks_brimlex.hp_slett_belegg() from public;
do $$
declare
  r record;
begin
  for r in select * from (values
      ('hp_uttale', 'hp_uttale_belegg', 'utt_id'),
      ('hp_eldre_kjelde', 'hp_eldre_kjelde_belegg', 'ek_id'),
      ('hp_skriftform_form', 'hp_skriftform_form_belegg', 'sf_form_id'),
      ('hp_skriftform_kjelde', 'hp_skriftform_belegg', 'sf_kjelde_id'),
      ('hp_maalfoere_form', 'hp_maalfoere_form_belegg', 'mf_form_id'),
      ('hp_maalfoere_kjelde', 'hp_maalfoere_belegg', 'mf_kjelde_id'),
      ('hp_etymologi_spraak', 'hp_etymologi_spraak_belegg', 'es_id'),
      ('hp_etymologi_litteratur', 'hp_etymologi_litt_belegg', 'el_id')) v(tabell, belegg, nokkel)
  loop
    execute pg_catalog.format(
      'create or replace trigger slett_belegg after delete on zyl_leks_brimlex.%I '
      'for each row execute function zyl_leks_brimlex.hp_slett_belegg(%L, %L)', r.tabell, r.belegg, r.nokkel);
  end loop;
end $$;

-- The editor chooses a language by its number, older rows and the tree name its code:
-- whichever the writer changed, the other follows.
create or replace function zyl_leks_brimlex.hp_spraak_samstemt() returns trigger
language plpgsql security invoker
set search_path = pg_catalog, pg_temp as $$
begin
  if tg_op = 'UPDATE' and new.spraak_id is not distinct from old.spraak_id
     and new.spraak_kode is distinct from old.spraak_kode then
    new.spraak_id := (select s.spraak_id from zyl_leks_brimlex.spraak s where s.spraak_kode = new.spraak_kode);
  elsif new.spraak_id is not null then
    new.spraak_kode := (select s.spraak_kode from zyl_leks_brimlex.spraak s where s.spraak_id = new.spraak_id);
  elsif new.spraak_kode is not null then
    new.spraak_id := (select s.spraak_id from zyl_leks_brimlex.spraak s where s.spraak_kode = new.spraak_kode);
  end if;
  return new;
end $$;
revoke execute on function zyl_leks_brimlex.hp_spraak_samstemt() from public;
create or replace trigger spraak_samstemt before insert or update on zyl_leks_brimlex.hp_etymologi_spraak
  for each row execute function zyl_leks_brimlex.hp_spraak_samstemt();
update zyl_leks_brimlex.hp_etymologi_spraak e set spraak_id = s.spraak_id
  from zyl_leks_brimlex.spraak s
 where e.spraak_id is null and s.spraak_kode = e.spraak_kode;

-- The bracket part of an article: its five sections in the editor's order, each row in
-- list order with the rows below it. Texts are embedded as xml.innhald gives them (markup
-- such as <ordform> stays markup, &name; stays for the client's character map); a dialect
-- form that is not to be shown is marked vis="0".
create or replace function xml.hakeparentes2xml(artikkel_id bigint) returns text
language plpgsql stable security invoker
set search_path = pg_catalog, pg_temp as $$
declare
  id bigint := hakeparentes2xml.artikkel_id;
begin
  if not exists (select 1 from zyl_leks_brimlex.artikkel a where a.artikkel_id = id) then
    return '<hakeparentes/>';
  end if;
  return '<hakeparentes>'
    || '<uttalar>'
    || coalesce((select string_agg('<uttale id="' || u.utt_id || '">' || xml.innhald(u.uttale) || '</uttale>',
                                   '' order by u.rekkefolge, u.utt_id)
                   from zyl_leks_brimlex.v_hp_uttale u where u.artikkel_id = id), '')
    || '</uttalar><eldre_kjelder>'
    || coalesce((select string_agg('<eldre_kjelde id="' || k.ek_id || '">'
                                   || '<innleiing>' || xml.innhald(k.innleiing) || '</innleiing>'
                                   || '<kode>' || xml.verdi(k.kode) || '</kode>'
                                   || '<spesifisering>' || xml.innhald(k.spesifisering) || '</spesifisering>'
                                   || '</eldre_kjelde>', '' order by k.ordning, k.ek_id)
                   from zyl_leks_brimlex.v_hp_eldre_kjelde k where k.artikkel_id = id), '')
    || '</eldre_kjelder><avvikande_skriftformer>'
    || coalesce((select string_agg('<skriftformgruppe id="' || s.sf_id || '">'
                                   || '<innleiing>' || xml.innhald(s.innleiingstekst) || '</innleiing>'
                                   || coalesce((select string_agg(
                                        '<skriftform id="' || f.sf_form_id || '">'
                                        || '<form>' || xml.innhald(f.skriftform) || '</form>'
                                        || coalesce((select string_agg(
                                             '<kjelde id="' || j.sf_kjelde_id || '">'
                                             || '<kode>' || xml.verdi(j.kode) || '</kode>'
                                             || '<spesifisering>' || xml.innhald(j.spesifisering) || '</spesifisering>'
                                             || '</kjelde>', '' order by j.rekkefolge, j.sf_kjelde_id)
                                           from zyl_leks_brimlex.v_hp_skriftform_kjelde j
                                          where j.sf_form_id = f.sf_form_id), '')
                                        || '</skriftform>', '' order by f.rekkefolge, f.sf_form_id)
                                      from zyl_leks_brimlex.v_hp_skriftform_form f where f.sf_id = s.sf_id), '')
                                   || '</skriftformgruppe>', '' order by s.rekkefolge, s.sf_id)
                   from zyl_leks_brimlex.v_hp_skriftform s where s.artikkel_id = id), '')
    || '</avvikande_skriftformer><maalfoereformer>'
    || coalesce((select string_agg('<maalfoere id="' || m.mf_id || '">'
                                   || '<innleiing>' || xml.innhald(m.innleiingstekst) || '</innleiing>'
                                   || '<fritekst>' || xml.innhald(m.fritekst) || '</fritekst>'
                                   || coalesce((select string_agg(
                                        '<underkategori id="' || u.mf_ukat_id || '">'
                                        || '<namn>' || xml.innhald(u.underkategori) || '</namn>'
                                        || coalesce((select string_agg(
                                             '<maalfoereform id="' || f.mf_form_id || '"'
                                             || case when f.vis_form = 0 then ' vis="0"' else '' end || '>'
                                             || '<form>' || xml.innhald(f.form) || '</form>'
                                             || coalesce((select string_agg(
                                                  '<stad id="' || k.mf_kjelde_id || '">'
                                                  || '<bindetekst>' || xml.innhald(k.bindetekst) || '</bindetekst>'
                                                  || '<namn>' || xml.verdi(k.brimlexnamn) || '</namn>'
                                                  || '<spesifisering>' || xml.innhald(k.spesifisering) || '</spesifisering>'
                                                  || '</stad>', '' order by k.rekkefolge, k.mf_kjelde_id)
                                                from zyl_leks_brimlex.v_hp_maalfoere_kjelde k
                                               where k.mf_form_id = f.mf_form_id), '')
                                             || '</maalfoereform>', '' order by f.rekkefolge, f.mf_form_id)
                                           from zyl_leks_brimlex.v_hp_maalfoere_form f
                                          where f.mf_ukat_id = u.mf_ukat_id), '')
                                        || '</underkategori>', '' order by u.rekkefolge, u.mf_ukat_id)
                                      from zyl_leks_brimlex.v_hp_maalfoere_underkategori u where u.mf_id = m.mf_id), '')
                                   || '</maalfoere>', '' order by m.rekkefolge, m.mf_id)
                   from zyl_leks_brimlex.v_hp_maalfoere m where m.artikkel_id = id), '')
    || '</maalfoereformer><etymologi>'
    || coalesce((select string_agg('<tolvek id="' || e.es_id || '">'
                                   || '<innleiing>' || xml.innhald(e.innleiing) || '</innleiing>'
                                   || '<spraak>' || xml.verdi(e.spraak) || '</spraak>'
                                   || '<form>' || xml.innhald(e.form) || '</form>'
                                   || '<spesifisering>' || xml.innhald(e.spesifisering) || '</spesifisering>'
                                   || '</tolvek>', '' order by e.rekkefolge, e.es_id)
                   from zyl_leks_brimlex.v_hp_etymologi_spraak e where e.artikkel_id = id), '')
    || coalesce((select string_agg('<tilvising id="' || t.ref_id || '">'
                                   || '<innleiing>' || xml.innhald(t.innleiing) || '</innleiing>'
                                   || '<tittel>' || xml.innhald(t.ref_tittel) || '</tittel>'
                                   || '<spesifisering>' || xml.innhald(t.spesifisering) || '</spesifisering>'
                                   || '</tilvising>', '' order by t.rekkefolge, t.ref_id)
                   from zyl_leks_brimlex.v_hp_etymologi_tilvising t where t.artikkel_id = id), '')
    || coalesce((select string_agg('<litteratur id="' || l.el_id || '">'
                                   || '<innleiing>' || xml.innhald(l.innleiing) || '</innleiing>'
                                   || '<kode>' || xml.verdi(l.kode) || '</kode>'
                                   || '<spesifisering>' || xml.innhald(l.spesifisering) || '</spesifisering>'
                                   || '</litteratur>', '' order by l.rekkefolge, l.el_id)
                   from zyl_leks_brimlex.v_hp_etymologi_litteratur l where l.artikkel_id = id), '')
    || '</etymologi></hakeparentes>';
end $$;
revoke execute on function xml.hakeparentes2xml(bigint) from public;
grant execute on function xml.hakeparentes2xml(bigint) to zylr_brimlex;

-- The whole article: its headword section, its bracket part and each top sense block.
-- Character entities are replaced by their characters, and every other "&" that starts no
-- character reference is escaped, so the document is always well-formed.
create or replace function xml.artikkel2xml(artikkel_id bigint) returns text
language plpgsql stable security definer
set search_path = pg_catalog, pg_temp as $$
declare
  a record;
  dokument text;
  e record;
begin
  select x.artikkel_id, x.artikkeltype, sh.status into a
    from zyl_leks_brimlex.artikkel x
    left join zyl_leks_brimlex.status_historie sh on sh.status_id = x.status_id
   where x.artikkel_id = artikkel2xml.artikkel_id;
  if not found then
    return '<artikkel/>';
  end if;
  dokument := '<artikkel id="' || a.artikkel_id || '" type="' || xml.verdi(a.artikkeltype)
    || '" status="' || xml.verdi(a.status) || '">'
    || xml.oppslag2xml(a.artikkel_id)
    || xml.hakeparentes2xml(a.artikkel_id)
    || coalesce((select pg_catalog.string_agg(xml.definisjonsdel2xml(d.definisjon_id, 1), ''
                                              order by d.rekkefolge, d.definisjon_id)
                   from zyl_leks_brimlex.definisjonsdel d
                   join zyl_leks_brimlex.definisjonsdel rot on rot.definisjon_id = d.forelder_definisjon
                  where rot.artikkel_id = a.artikkel_id and rot.forelder_definisjon is null), '')
    || '</artikkel>';
  if pg_catalog.strpos(dokument, '&') > 0 then
    -- Only the entities the document names: the table holds hundreds.
    for e in select t.entitet, t.verdi from zyl_metadata.tegnkart__entitet t
              where t.entitet in (select m[1] from pg_catalog.regexp_matches(dokument, '&([^&;]+);', 'g') m)
              order by t.entitet collate "C" loop
      dokument := pg_catalog.replace(dokument, '&' || e.entitet || ';', coalesce(nullif(e.verdi, ''), e.entitet));
    end loop;
    dokument := pg_catalog.regexp_replace(
      dokument, '&(?!(#[0-9]+|#[xX][0-9A-Fa-f]+|amp|lt|gt|quot|apos);)', '&amp;', 'g');
  end if;
  return dokument;
end $$;

revoke execute on function xml.artikkel2xml(bigint) from public;
grant execute on function xml.artikkel2xml(bigint) to zylr_brimlex;
