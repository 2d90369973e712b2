-- The schedule database ("quillor.sch"): every table the record sets read,
-- at the current schema. Declared types: VARCHAR(n) text, INTEGER 32-bit
-- (INTEGER PRIMARY KEY for counters), SMALLINT 16-bit, YESNO yes/no stored
-- as -1/0, SINGLE and DOUBLE floating point, DATETIME an OLE date.
-- One statement per line group, separated by semicolons.
CREATE TABLE [Customer] (
  [CustomerID] INTEGER PRIMARY KEY,
  [CustomerName] VARCHAR(255)
);
CREATE TABLE [Order] (
  [OrderID] INTEGER PRIMARY KEY,
  [CustomerID] INTEGER
);
CREATE TABLE [Order Detail] (
  [SubOrderID] INTEGER PRIMARY KEY,
  [OrderID] INTEGER,
  [PartID] INTEGER,
  [QtyDue] SMALLINT,
  [QtyNotNest] SMALLINT,
  [FillerQty] SMALLINT,
  [QtyCompleted] SMALLINT,
  [IsFiller] YESNO,
  [DateDue] DATETIME,
  [IsNested] YESNO,
  [JobID] INTEGER
);
CREATE TABLE [Part] (
  [PartID] INTEGER PRIMARY KEY,
  [PartNumber] VARCHAR(255),
  [AllowPartRotate] YESNO,
  [GrainDirection] SMALLINT,
  [BinID] INTEGER,
  [OperationID] INTEGER,
  [MaterialTypeID] INTEGER,
  [RevisionNo] VARCHAR(50),
  [PathPartFile] VARCHAR(255),
  [MaterialFile] VARCHAR(255),
  [PathMachineFile] VARCHAR(255),
  [Priority] SMALLINT,
  [UseCommonCut] YESNO,
  [est_hrs] DOUBLE,
  [wo_no] VARCHAR(8),
  [rout_no] VARCHAR(8),
  [Rotation_Angle] SINGLE
);
CREATE TABLE [Part Inventory] (
  [ID] INTEGER PRIMARY KEY,
  [MaterialTypeID] INTEGER,
  [Quantity] INTEGER,
  [CustomerName] VARCHAR(255),
  [MaterialName] VARCHAR(255),
  [PathPartFile] VARCHAR(255),
  [PartNumber] VARCHAR(255)
);
CREATE TABLE [Operation] (
  [OperationID] INTEGER PRIMARY KEY,
  [Description] VARCHAR(255)
);
CREATE TABLE [Job] (
  [JobID] INTEGER PRIMARY KEY,
  [PathJobFile] VARCHAR(255),
  [PathNcFile] VARCHAR(255),
  [PathNestReport] VARCHAR(255),
  [IsJobComplete] YESNO,
  [IsJobMarkedDelete] YESNO,
  [JobType] SMALLINT
);
CREATE TABLE [Job Detail] (
  [JobID] INTEGER,
  [SheetID] INTEGER,
  [MaterialID] INTEGER,
  [QtySheet] SMALLINT
);
CREATE TABLE [Sheet] (
  [SheetID] INTEGER PRIMARY KEY,
  [PathSheetFile] VARCHAR(255),
  [PathNCFile] VARCHAR(255),
  [PathMachineFile] VARCHAR(255)
);
CREATE TABLE [Sheet Detail] (
  [SheetID] INTEGER,
  [PartID] INTEGER,
  [QtyPart] SMALLINT
);
CREATE TABLE [Material] (
  [MaterialID] INTEGER PRIMARY KEY,
  [MaterialTypeID] INTEGER,
  [JobID] INTEGER,
  [QtyCommitted] SMALLINT,
  [QtyAvailable] SMALLINT,
  [QtyToOrder] SMALLINT,
  [ShelfNo] INTEGER,
  [Width] DOUBLE,
  [Length] DOUBLE,
  [GrainDirection] SMALLINT,
  [PathRemnantFile] VARCHAR(255),
  [PathSknFile] VARCHAR(255)
);
CREATE TABLE [Material Type] (
  [MaterialTypeID] INTEGER PRIMARY KEY,
  [MaterialGroupID] INTEGER,
  [Material Name] VARCHAR(255),
  [Thickness] DOUBLE
);
CREATE TABLE [Material Group] (
  [MaterialGroupID] INTEGER PRIMARY KEY,
  [MaterialGroupName] VARCHAR(255)
);
