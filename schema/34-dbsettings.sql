/* Named settings of the database: schema version, automatic update, identifier. */

SET SQL DIALECT 3;

CREATE TABLE DBSETTINGS (
  PARAMNAME   VARCHAR(64) NOT NULL PRIMARY KEY,
  PARAMVALUE  VARCHAR(255)
);

COMMIT;
