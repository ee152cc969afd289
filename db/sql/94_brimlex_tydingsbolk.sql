-- The sense-block sub-editor's server side: renumbering a sense block among its siblings
-- and the block as XML for the editor's preview. Both run with the caller's rights (the
-- move writes through v_definisjonsdel like the editor's own posts); nothing commits.

create schema if not exists xml;

-- Moves a sense block to the place of the sibling whose full number is the given text
-- (blanks around it ignored); the siblings in between move one on and the parent's
-- children are numbered again from 0. Its own number changes nothing. The rows are
-- written one by one (each a statement of its own), so the list's key waits for the
-- last of them, and is checked once more before the move returns. The list, and the rows
-- it numbers anew, are locked first (rediger.laas_bolkliste), so the writes wait on nobody.
create or replace function rediger.flytt_tydingsbolk(definisjon_id bigint, nytt_defnummer text)
returns void
language plpgsql security invoker
set search_path = pg_catalog, pg_temp as $$
declare
  frist timestamptz := rediger.laas_frist();
  forelder bigint;
  maal bigint;
  rekkje bigint[];
  plass integer;
begin
  select d.forelder_definisjon into forelder from zyl_leks_brimlex.v_definisjonsdel d
   where d.definisjon_id = flytt_tydingsbolk.definisjon_id;
  perform rediger.laas_bolkliste(forelder, frist, '{}');
  select d.definisjon_id into maal from zyl_leks_brimlex.v_definisjonsdel d
   where forelder is not null and d.forelder_definisjon = forelder
     and d.fullt_defnr = btrim(flytt_tydingsbolk.nytt_defnummer);
  if maal is null then
    raise exception 'Ugyldig definisjonsnummer: %', flytt_tydingsbolk.nytt_defnummer;
  end if;
  if maal = flytt_tydingsbolk.definisjon_id then
    return;
  end if;
  select array_agg(d.definisjon_id order by d.rekkefolge, d.definisjon_id) into rekkje
    from zyl_leks_brimlex.v_definisjonsdel d where d.forelder_definisjon = forelder;
  plass := array_position(rekkje, maal);
  rekkje := array_remove(rekkje, flytt_tydingsbolk.definisjon_id);
  rekkje := rekkje[1:plass - 1] || flytt_tydingsbolk.definisjon_id || rekkje[plass:];
  perform rediger.laas_bolkliste(forelder, frist,
    array(select n.id from unnest(rekkje) with ordinality n(id, nr)
            join zyl_leks_brimlex.v_definisjonsdel d on d.definisjon_id = n.id
           where d.rekkefolge is distinct from n.nr - 1));
  set constraints zyl_leks_brimlex.definisjonsdel_rekkefolge_eintydig deferred;
  update zyl_leks_brimlex.v_definisjonsdel d set rekkefolge = n.nr - 1
    from pg_catalog.unnest(rekkje) with ordinality n(id, nr)
   where d.definisjon_id = n.id and d.rekkefolge is distinct from n.nr - 1;
  set constraints zyl_leks_brimlex.definisjonsdel_rekkefolge_eintydig immediate;
end $$;

-- A stored text as XML content: as it stands when it is well-formed once its character
-- references (&name;, kept for the client's character map) are set aside, else escaped,
-- so a stray "<" never breaks the document.
create or replace function xml.innhald(tekst text) returns text
language sql immutable
set search_path = pg_catalog, pg_temp as $$
  select case
    when tekst is null then ''
    when xml_is_well_formed_content(regexp_replace(tekst, '&[A-Za-z_][A-Za-z0-9._-]*;', '', 'g')) then tekst
    else replace(replace(regexp_replace(tekst, '&(?![A-Za-z_][A-Za-z0-9._-]*;)', '&amp;', 'g'),
                         '<', '&lt;'), '>', '&gt;')
  end
$$;

-- A value as escaped XML text (for attributes and plain values).
create or replace function xml.verdi(tekst text) returns text
language sql immutable
set search_path = pg_catalog, pg_temp as $$
  select replace(replace(replace(replace(coalesce(tekst, ''), '&', '&amp;'), '<', '&lt;'), '>', '&gt;'), '"', '&quot;')
$$;

-- One text record (a definition text or a quotation) with everything attached to it.
create or replace function xml.tyding2xml(tyding_id bigint) returns text
language sql stable security invoker
set search_path = pg_catalog, pg_temp as $$
  select case when t.er_sitat = 1 then '<doeme' else '<tyding' end
      || ' id="' || t.tyding_id || '">'
      || '<tydingstekst>' || xml.innhald(t.tydingstekst) || '</tydingstekst>'
      || '<sitat>' || xml.innhald(t.sitat) || '</sitat>'
      || '<sitatforklaring>' || xml.innhald(t.sitatforklaring) || '</sitatforklaring>'
      || '<kjeldetekst>' || xml.innhald(t.kjeldetekst) || '</kjeldetekst>'
      || '<alternativ_heimfesting>' || xml.verdi(t.alternativ_heimfesting) || '</alternativ_heimfesting>'
      || coalesce((select string_agg('<bruksmarkering>' || xml.verdi(b.bruksmarkering) || '</bruksmarkering>',
                                     '' order by m.rekkefolge)
                     from zyl_leks_brimlex.v_def_tyding_bruksmarkering b
                     join zyl_leks_brimlex.v_bruksmarkering m on m.bruksmarkering = b.bruksmarkering
                    where b.tyding_id = t.tyding_id), '')
      || coalesce((select string_agg('<kryssref id="' || k.ref_id || '" inline="' || k.inline || '">'
                                     || '<innleiing>' || xml.innhald(k.innleiing) || '</innleiing>'
                                     || '<tittel>' || xml.innhald(k.ref_tittel) || '</tittel>'
                                     || '<avslutting>' || xml.innhald(k.avslutting) || '</avslutting>'
                                     || '<samansettingsord>' || xml.verdi(k.samansettingsord) || '</samansettingsord>'
                                     || '<tilvisingtekst>' || xml.innhald(k.tilvisingtekst) || '</tilvisingtekst>'
                                     || '</kryssref>',
                                     '' order by case when k.inline = 0 then k.rekkefolge else -1 end, k.ref_id)
                     from zyl_leks_brimlex.v_def_tyding_kryssref k where k.tyding_id = t.tyding_id), '')
      || coalesce((select string_agg('<litteratur>'
                                     || '<kode>' || xml.verdi(l.kode) || '</kode>'
                                     || '<innleiing>' || xml.innhald(l.innleiing) || '</innleiing>'
                                     || '<spesifisering>' || xml.innhald(l.spesifisering) || '</spesifisering>'
                                     || '</litteratur>', '' order by l.rekkefolge, l.bibl_id)
                     from zyl_leks_brimlex.v_def_tyding_litteratur l where l.tyding_id = t.tyding_id), '')
      || coalesce((select string_agg('<stad>'
                                     || '<namn>' || xml.verdi(s.brimlexnamn) || '</namn>'
                                     || '<spesifisering>' || xml.innhald(h.spesifisering) || '</spesifisering>'
                                     || '</stad>', '' order by s.rekkefolge)
                     from zyl_leks_brimlex.v_def_tyding_stad h
                     join zyl_leks_brimlex.v_stad s on s.stad_id = h.stad_id
                    where h.tyding_id = t.tyding_id), '')
      || case when t.er_sitat = 1 then '</doeme>' else '</tyding>' end
    from (select * from zyl_leks_brimlex.v_def_tyding
          union all
          select * from zyl_leks_brimlex.v_def_doeme) t
   where t.tyding_id = tyding2xml.tyding_id
$$;

-- A sense block: its number and type, its text records (definitions first, then
-- quotations, each in order) and its compound series; with hierarki 1 also its sub-senses,
-- nested, and its sub-entries with their headword section and senses.
create or replace function xml.definisjonsdel2xml(definisjon_id bigint, hierarki bigint) returns text
language plpgsql stable security invoker
set search_path = pg_catalog, pg_temp as $$
declare
  d record;
  ut text;
  del record;
begin
  select * into d from zyl_leks_brimlex.v_definisjonsdel v where v.definisjon_id = definisjonsdel2xml.definisjon_id;
  if not found then
    return '<definisjonsdel/>';
  end if;
  ut := '<definisjonsdel id="' || d.definisjon_id || '" fullt_defnr="' || xml.verdi(d.fullt_defnr)
        || '" type="' || xml.verdi(d.type) || '">';
  ut := ut || coalesce((select string_agg(xml.tyding2xml(t.tyding_id), '' order by t.er_sitat, t.rekkefolge, t.tyding_id)
                          from (select tyding_id, er_sitat, rekkefolge from zyl_leks_brimlex.v_def_tyding
                                 where v_def_tyding.definisjon_id = d.definisjon_id
                                union all
                                select tyding_id, er_sitat, rekkefolge from zyl_leks_brimlex.v_def_doeme
                                 where v_def_doeme.definisjon_id = d.definisjon_id) t), '');
  ut := ut || coalesce((select string_agg('<samansettingsrekkje id="' || r.rekkje_id || '" type="'
                                          || xml.verdi(r.rekkjetype) || '">'
                                          || '<innleiing>' || xml.innhald(r.innleiing) || '</innleiing>'
                                          || '<alternativt_ledd>' || xml.verdi(r.alternativt_ledd) || '</alternativt_ledd>'
                                          || coalesce((select string_agg('<samansetting id="' || k.ref_id || '">'
                                                                         || '<tittel>' || xml.innhald(k.ref_tittel) || '</tittel>'
                                                                         || '<tilvisingtekst>' || xml.innhald(k.tilvisingtekst)
                                                                         || '</tilvisingtekst></samansetting>',
                                                                         '' order by k.rekkefolge, k.ref_id)
                                                         from zyl_leks_brimlex.v_def_samansetting_kryssref k
                                                        where k.rekkje_id = r.rekkje_id), '')
                                          || '</samansettingsrekkje>', '' order by r.rekkefolge, r.rekkje_id)
                          from zyl_leks_brimlex.v_def_samansettingsrekkje r
                         where r.definisjon_id = d.definisjon_id), '');
  if definisjonsdel2xml.hierarki = 1 then
    for del in select c.definisjon_id from zyl_leks_brimlex.v_definisjonsdel c
                where c.forelder_definisjon = d.definisjon_id order by c.rekkefolge, c.definisjon_id loop
      ut := ut || xml.definisjonsdel2xml(del.definisjon_id, 1);
    end loop;
    for del in select u.artikkel_id from zyl_leks_brimlex.v_underartikkel u
                where u.definisjon_id = d.definisjon_id order by u.rekkefolge, u.artikkel_id loop
      ut := ut || '<underartikkel id="' || del.artikkel_id || '">' || xml.oppslag2xml(del.artikkel_id)
            || coalesce((select string_agg(xml.definisjonsdel2xml(c.definisjon_id, 1), '' order by c.rekkefolge, c.definisjon_id)
                           from zyl_leks_brimlex.v_definisjonsdel c
                          where c.artikkel_id = del.artikkel_id
                            and not exists (select 1 from zyl_leks_brimlex.v_definisjonsdel p
                                             where p.definisjon_id = c.forelder_definisjon)), '')
            || '</underartikkel>';
    end loop;
  end if;
  return ut || '</definisjonsdel>';
end $$;

-- The literature search passes the code's field number as a number.
create or replace function litteratur_pkg.felt(bibl_id bigint, feltkode integer, delfeltkode text)
returns text language sql stable security invoker
set search_path = pg_catalog, pg_temp as $$
  select litteratur_pkg.felt(felt.bibl_id, felt.feltkode::text, felt.delfeltkode)
$$;

revoke execute on function rediger.flytt_tydingsbolk(bigint, text), xml.innhald(text), xml.verdi(text),
  xml.tyding2xml(bigint), xml.definisjonsdel2xml(bigint, bigint) from public;
grant usage on schema xml, rediger, litteratur_pkg to zylr_brimlex;
grant execute on function rediger.flytt_tydingsbolk(bigint, text), xml.innhald(text), xml.verdi(text),
  xml.tyding2xml(bigint), xml.definisjonsdel2xml(bigint, bigint),
  litteratur_pkg.felt(bigint, integer, text) to zylr_brimlex;
