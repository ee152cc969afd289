-- as: superuser
-- XSLT on the server comes from the xml2 contrib module; only the style sheet procedure
-- of the report package (56_rapport.sql) uses it. The module forbids libxslt's file and
-- network access, so a style sheet cannot read the server's files.

create extension if not exists xml2 with schema public;

do $$
begin
  if pg_catalog.to_regprocedure('public.xslt_process(text, text)') is null then
    raise exception 'xml2 er installert uten XSLT: public.xslt_process(text, text) mangler';
  end if;
end
$$;
