-- A reference row may only point at a table its kind lists in referanse_stotte: every
-- way in (the editor's views, the bracket-part routines, moves, fixtures) meets the same
-- check, so a paste of slips on a headword's meta link is refused by the database.

create or replace function zyl_leks_brimlex.krev_stotta_tabell() returns trigger
language plpgsql
set search_path = pg_catalog, pg_temp as $$
begin
  if pg_catalog.strpos(referanse.tabell_stotter(tg_argv[0]), '#' || new.ref_tabell_id || '#') = 0 then
    raise exception 'Tabell % kan ikkje refererast her', new.ref_tabell_id
      using errcode = 'check_violation';
  end if;
  return new;
end $$;

do $$
declare
  kind text;
begin
  foreach kind in array array[
    'lemma_metaordboka', 'def_tyding_belegg', 'def_tyding_litt_belegg', 'def_tyding_stad_belegg',
    'hp_uttale_belegg', 'hp_skriftform_form_belegg', 'hp_skriftform_belegg', 'hp_eldre_kjelde_belegg',
    'hp_etymologi_litt_belegg', 'hp_etymologi_spraak_belegg', 'hp_maalfoere_form_belegg',
    'hp_maalfoere_belegg']
  loop
    execute pg_catalog.format(
      'create or replace trigger stotta_tabell before insert or update of ref_tabell_id '
      'on zyl_leks_brimlex.%1$I for each row execute function zyl_leks_brimlex.krev_stotta_tabell(%1$L)',
      kind);
  end loop;
end $$;
