-- The meta-dictionary's grammar: the word classes its forms may carry, the forms' links
-- to them, and the view that lists a form's grammar with its names. The meta-dictionary's
-- own collection makes them writable.

create table if not exists zyl_leks_metaordbok.grammatikk (
  gram_id integer primary key,
  grammatikk varchar(60) not null unique,
  kortform varchar(20),
  rowid bigint generated always as identity unique
);

create table if not exists zyl_leks_metaordbok.oppslagsform_grammatikk (
  oppslag bigint not null references zyl_leks_metaordbok.oppslagsform on delete cascade,
  gram_id integer not null references zyl_leks_metaordbok.grammatikk,
  rowid bigint generated always as identity unique,
  primary key (oppslag, gram_id)
);
create index if not exists oppslagsform_grammatikk_gram on zyl_leks_metaordbok.oppslagsform_grammatikk (gram_id);

-- No form text here: callers join v_oppslagsform for it.
create or replace view zyl_leks_metaordbok.v_oppslagsform_grammatikk as
select og.rowid, og.oppslag, og.gram_id, g.grammatikk, g.kortform
  from zyl_leks_metaordbok.oppslagsform_grammatikk og
  join zyl_leks_metaordbok.grammatikk g on g.gram_id = og.gram_id;

grant select on zyl_leks_metaordbok.grammatikk, zyl_leks_metaordbok.oppslagsform_grammatikk,
  zyl_leks_metaordbok.v_oppslagsform_grammatikk to zylr_brimlex;
