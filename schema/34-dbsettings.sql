/* Named settings of the database: schema version, automatic update, identifier. */


CREATE TABLE DBSETTINGS (
  PARAMNAME   VARCHAR(64) NOT NULL PRIMARY KEY,
  PARAMVALUE  VARCHAR(255)
);

COMMIT;
