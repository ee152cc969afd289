-- Icons addressed by name: the image sizes ("16x16", "32x32", ...) and the named images
-- in them. The client reads them all at start-up into one image list per size.
--
-- An image row may lack its picture: the client reports such a row and goes on. The
-- foreign key to the format is DEFERRABLE so that tests can plant a row of an unknown
-- format, which the client must refuse itself, and roll it back.

create table if not exists zyl_metadata.zyl__image_format (
  name varchar(50) primary key,
  height integer not null,
  width integer not null
);

-- The picture is a Windows bitmap.
create table if not exists zyl_metadata.zyl__image (
  name varchar(200) not null,
  format varchar(50) not null
    references zyl_metadata.zyl__image_format deferrable initially immediate,
  image bytea,
  primary key (name, format)
);

grant select on zyl_metadata.zyl__image_format, zyl_metadata.zyl__image to zyl_brukar;
grant insert, update, delete on zyl_metadata.zyl__image_format, zyl_metadata.zyl__image to zyl_forvaltar;
