-- The translatable texts of the user interfaces and error messages: a string with its
-- category and default language, and one translation per language. The program's
-- developers write them, the translations only through zyl_translation_admin.

create schema if not exists zyl_translation;
create schema if not exists zyl_translation_admin;

create table if not exists zyl_translation.trans_language (
  lang_code varchar(3) primary key,
  lang_name_id varchar(50) not null,
  display varchar(1) not null default 'J',
  rowid bigint generated always as identity unique
);

create table if not exists zyl_translation.trans_string (
  id varchar(50) primary key check (id <> ''),
  default_lang_code varchar(3) not null references zyl_translation.trans_language,
  category varchar(50) not null,
  owner varchar(100),
  exception_number integer,
  creator varchar(30) not null default upper(session_user),
  rowid bigint generated always as identity unique
);

create table if not exists zyl_translation.trans_translation (
  id varchar(50) not null references zyl_translation.trans_string,
  lang_code varchar(3) not null references zyl_translation.trans_language,
  string varchar(4000) not null,
  creator varchar(30) not null default upper(session_user),
  rowid bigint generated always as identity unique,
  primary key (id, lang_code)
);

create or replace view zyl_translation.v_zyl_trans_strings as
select id, default_lang_code, category, owner, exception_number, creator, rowid from zyl_translation.trans_string;
alter view zyl_translation.v_zyl_trans_strings alter column creator set default upper(session_user);

create or replace view zyl_translation.v_zyl_trans_translations as
select id, lang_code, string, creator, rowid from zyl_translation.trans_translation;

create or replace view zyl_translation.v_zyl_trans_languages as
select lang_code, lang_name_id, display from zyl_translation.trans_language;

create or replace view zyl_translation.v_zyl_trans_string_categories as
select distinct category from zyl_translation.trans_string;

-- A new string names its maker; a changed one keeps its maker.
create or replace function zyl_translation.string_creator() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  if current_user = 'zyl_owner' then
    return new;
  end if;
  new.creator := case tg_op when 'INSERT' then upper(session_user::text) else old.creator end;
  return new;
end $$;

create or replace trigger string_creator
  before insert or update on zyl_translation.trans_string
  for each row execute function zyl_translation.string_creator();

-- The package's calls: only the program's developers change translations.
create or replace function zyl_translation_admin.krev_utviklar() returns void
language plpgsql stable security definer set search_path = pg_catalog, pg_temp as $$
begin
  if not pg_catalog.pg_has_role(session_user, 'developer', 'MEMBER') then
    raise exception 'Berre utviklarar kan endre omsetjingar' using errcode = '42501';
  end if;
end $$;

-- A second translation into one language is a duplicate key (23505).
create or replace function zyl_translation_admin.add_translation(id text, lang_code text, string text) returns void
language sql security definer set search_path = pg_catalog, pg_temp as $$
  select zyl_translation_admin.krev_utviklar();
  insert into zyl_translation.trans_translation (id, lang_code, string, creator)
  values ($1, $2, $3, upper(session_user::text));
$$;

create or replace function zyl_translation_admin.replace_translation(id text, lang_code text, string text) returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  perform zyl_translation_admin.krev_utviklar();
  update zyl_translation.trans_translation t set string = $3 where t.id = $1 and t.lang_code = $2;
  if not found then
    raise exception 'Finst inga omsetjing av % til %', $1, $2 using errcode = 'P0002';
  end if;
end $$;

create or replace function zyl_translation_admin.drop_translation(id text, lang_code text) returns void
language sql security definer set search_path = pg_catalog, pg_temp as $$
  select zyl_translation_admin.krev_utviklar();
  delete from zyl_translation.trans_translation t where t.id = $1 and t.lang_code = $2;
$$;

-- The viewer's lock at the first edit of a translation: a row another session holds
-- raises 55P03 at once.
create or replace function zyl_translation_admin.lock_translation(id text, lang_code text) returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  perform zyl_translation_admin.krev_utviklar();
  perform 1 from zyl_translation.trans_translation t where t.id = $1 and t.lang_code = $2 for update nowait;
end $$;

create or replace function zyl_translation_admin.drop_string(id text) returns void
language sql security definer set search_path = pg_catalog, pg_temp as $$
  select zyl_translation_admin.krev_utviklar();
  delete from zyl_translation.trans_translation t where t.id = $1;
  delete from zyl_translation.trans_string s where s.id = $1;
$$;

-- A new string with its first translation, in its default language. An empty id, an id in
-- use (23505) and an unknown language (23503) raise.
create or replace function zyl_translation_admin.add_string(id text, category text, lang_code text, text text)
  returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  perform zyl_translation_admin.krev_utviklar();
  if coalesce($1, '') = '' then
    raise exception 'Ein string må ha ein ID' using errcode = '23502';
  end if;
  insert into zyl_translation.trans_string (id, default_lang_code, category, creator)
  values ($1, $3, $2, upper(session_user::text));
  insert into zyl_translation.trans_translation (id, lang_code, string, creator)
  values ($1, $3, $4, upper(session_user::text));
end $$;

grant usage on schema zyl_translation, zyl_translation_admin to zyl_brukar;
grant select on zyl_translation.v_zyl_trans_strings, zyl_translation.v_zyl_trans_translations,
  zyl_translation.v_zyl_trans_languages, zyl_translation.v_zyl_trans_string_categories to zyl_brukar;
grant insert, update on zyl_translation.v_zyl_trans_strings to developer;
