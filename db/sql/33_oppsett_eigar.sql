-- Stored field and search layouts belong to the user who made them: only he or a local
-- administrator changes or deletes one. Layouts stored before owners were kept (and
-- those the installation writes) have none, so only local administrators change them.
-- A refusal is an error, never a silently untouched row.

alter table zyl_metadata.skjema__felt_oppsett add column if not exists eigar varchar(128);
alter table zyl_metadata.skjema__soeke_oppsett add column if not exists eigar varchar(128);

-- tg_argv[0]: the layout's id column, named in the refusal. The owner is the server's:
-- upper(session_user) of the maker, whatever the insert said, and unchanged afterwards.
-- Writes as the owner of the tables (the installation's files) are exempt and own nothing.
create or replace function zyl_metadata.oppsett_eigar() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  if current_user = 'zyl_owner' then
    return coalesce(new, old);
  end if;
  if tg_op = 'INSERT' then
    new.eigar := upper(session_user);
    return new;
  end if;
  if old.eigar is distinct from upper(session_user) and not zyl_role_admin.lokal_administrator() then
    raise exception 'Oppsettet % er ikkje ditt', pg_catalog.to_jsonb(old) ->> tg_argv[0] using errcode = '42501';
  end if;
  if tg_op = 'DELETE' then
    return old;
  end if;
  new.eigar := old.eigar;
  return new;
end $$;

create or replace trigger felt_oppsett_eigar before insert or update or delete on zyl_metadata.skjema__felt_oppsett
  for each row execute function zyl_metadata.oppsett_eigar('felt_oppsett_id');
create or replace trigger soeke_oppsett_eigar before insert or update or delete on zyl_metadata.skjema__soeke_oppsett
  for each row execute function zyl_metadata.oppsett_eigar('soeke_oppsett_id');
