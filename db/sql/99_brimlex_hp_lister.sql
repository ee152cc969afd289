-- The bracket part's choices from fixed lists, whatever writes them (the editor's views,
-- the tree's creations): a dialect form is shown unless marked 0, and an empty
-- introductory text, sub-category or binding text is no text at all, so the lists'
-- "[inga innleiing]" and "[inga underkategori]" (null) find such rows.

update zyl_leks_brimlex.hp_maalfoere_form set vis_form = 1 where vis_form is null;
alter table zyl_leks_brimlex.hp_maalfoere_form alter column vis_form set default 1,
                                               alter column vis_form set not null;
do $$
begin
  if not exists (select 1 from pg_catalog.pg_constraint c
                  where c.conrelid = 'zyl_leks_brimlex.hp_maalfoere_form'::pg_catalog.regclass
                    and c.conname = 'hp_maalfoere_form_vis_form_check') then
    alter table zyl_leks_brimlex.hp_maalfoere_form
      add constraint hp_maalfoere_form_vis_form_check check (vis_form in (0, 1));
  end if;
end $$;

-- A form written with vis_form null (a client sending every field) is shown.
create or replace function zyl_leks_brimlex.hp_vis_form_standard() returns trigger
language plpgsql
set search_path = pg_catalog, pg_temp as $$
begin
  new.vis_form := coalesce(new.vis_form, 1);
  return new;
end $$;
revoke execute on function zyl_leks_brimlex.hp_vis_form_standard() from public;
create or replace trigger vis_form_standard before insert on zyl_leks_brimlex.hp_maalfoere_form
  for each row execute function zyl_leks_brimlex.hp_vis_form_standard();

-- The columns named by the trigger's arguments store '' as null.
create or replace function zyl_leks_brimlex.hp_tom_som_null() returns trigger
language plpgsql
set search_path = pg_catalog, pg_temp as $$
declare
  kolonne text;
begin
  foreach kolonne in array tg_argv loop
    if pg_catalog.to_jsonb(new) ->> kolonne = '' then
      new := pg_catalog.jsonb_populate_record(new, pg_catalog.jsonb_build_object(kolonne, null));
    end if;
  end loop;
  return new;
end $$;
revoke execute on function zyl_leks_brimlex.hp_tom_som_null() from public;
create or replace trigger tom_som_null before insert or update on zyl_leks_brimlex.hp_skriftform
  for each row execute function zyl_leks_brimlex.hp_tom_som_null('innleiingstekst');
create or replace trigger tom_som_null before insert or update on zyl_leks_brimlex.hp_maalfoere
  for each row execute function zyl_leks_brimlex.hp_tom_som_null('innleiingstekst');
create or replace trigger tom_som_null before insert or update on zyl_leks_brimlex.hp_maalfoere_underkategori
  for each row execute function zyl_leks_brimlex.hp_tom_som_null('underkategori');
create or replace trigger tom_som_null before insert or update on zyl_leks_brimlex.hp_maalfoere_kjelde
  for each row execute function zyl_leks_brimlex.hp_tom_som_null('bindetekst');

update zyl_leks_brimlex.hp_skriftform set innleiingstekst = null where innleiingstekst = '';
update zyl_leks_brimlex.hp_maalfoere set innleiingstekst = null where innleiingstekst = '';
update zyl_leks_brimlex.hp_maalfoere_underkategori set underkategori = null where underkategori = '';
update zyl_leks_brimlex.hp_maalfoere_kjelde set bindetekst = null where bindetekst = '';
