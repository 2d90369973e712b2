-- The material database: material types (TB_MATRL) and material names, a
-- type at one thickness (TB_RAWMA). Strengths in pounds per square inch,
-- thicknesses in millimetres. The declared types give the values their
-- kinds through the job database server: SINGLE a single-precision number,
-- INTEGER a 32-bit integer, SMALLINT a 16-bit one.
CREATE TABLE TB_MATRL (
  MTLmtlk VARCHAR(10) PRIMARY KEY,
  MTLtnsx SINGLE,
  MTLgrvx SMALLINT,
  MTLkestrox INTEGER,
  MTLnfrx SMALLINT,
  MTLjismtlx VARCHAR(10)
);
CREATE TABLE TB_RAWMA (
  RAWcrmk VARCHAR(30) PRIMARY KEY,
  RAWmtlx VARCHAR(10),
  RAWthnx SINGLE,
  RAWappx SMALLINT,
  RAWclax SMALLINT,
  RAWbrmx VARCHAR(10)
);
INSERT INTO TB_MATRL VALUES ('AL-1', 21335, 0, 2, 0, 'NONE');
INSERT INTO TB_MATRL VALUES ('AL-2', 28446, 0, 2, 0, 'NONE');
INSERT INTO TB_MATRL VALUES ('CRS-1', 45514, 0, 0, 0, 'NONE');
INSERT INTO TB_MATRL VALUES ('CRS-2', 56892, 0, 0, 0, 'NONE');
INSERT INTO TB_MATRL VALUES ('SS-1', 85338, 0, 1, 0, 'NONE');
INSERT INTO TB_MATRL VALUES ('SS-2', 99562, 0, 1, 0, 'NONE');
INSERT INTO TB_RAWMA VALUES ('AL-1-1.000', 'AL-1', 1.0, 0, 0, 'NONE');
INSERT INTO TB_RAWMA VALUES ('AL-1-2.000', 'AL-1', 2.0, 0, 0, 'NONE');
INSERT INTO TB_RAWMA VALUES ('CRS-1-1.000', 'CRS-1', 1.0, 0, 0, 'NONE');
INSERT INTO TB_RAWMA VALUES ('CRS-1-1.500', 'CRS-1', 1.5, 0, 0, 'NONE');
INSERT INTO TB_RAWMA VALUES ('CRS-1-2.000', 'CRS-1', 2.0, 0, 0, 'NONE');
INSERT INTO TB_RAWMA VALUES ('CRS-2-3.000', 'CRS-2', 3.0, 0, 0, 'NONE');
INSERT INTO TB_RAWMA VALUES ('SS-1-1.500', 'SS-1', 1.5, 0, 0, 'NONE');
INSERT INTO TB_RAWMA VALUES ('SS-2-2.000', 'SS-2', 2.0, 0, 0, 'NONE');
