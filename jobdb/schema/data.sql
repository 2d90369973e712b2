-- The data database ("ftdata.mdb"): the quote assemblies, at the current
-- schema (declared types as in schedule.sql).
CREATE TABLE [quoteassembly] (
  [ID] INTEGER PRIMARY KEY,
  [wo_no] VARCHAR(8),
  [rout_no] VARCHAR(8),
  [RevisionNo] VARCHAR(50),
  [CustomerName] VARCHAR(255),
  [MaterialName] VARCHAR(255),
  [MatTypeName] VARCHAR(255),
  [PartNumber] VARCHAR(255),
  [PathPartFile] VARCHAR(255),
  [priority] SMALLINT,
  [QtyPart] SMALLINT,
  [GrainDirection] SMALLINT,
  [Width] DOUBLE,
  [Length] DOUBLE
);
