-- The Pulse back office's database as the Pulse link reads and writes it,
-- for the SQLite ODBC driver that stands in for Access in the tests: the
-- tables and columns Pulse defines, with the nearest SQLite types (Yes/No
-- columns are whole numbers: Access stores Yes as -1, SQLite here as 1 or
-- -1; dates are DATE). Pulse's other columns are left out.

CREATE TABLE Items (
  ItemID INTEGER PRIMARY KEY,
  ItemCode TEXT NOT NULL,
  ItemShortDesc TEXT NULL,
  ItemRRP REAL NULL,
  ItemCost REAL NULL,
  ItemManCode TEXT NULL,
  ItemXref10 TEXT NULL,
  ItemPack INTEGER NULL,
  ItemVat INTEGER NULL,
  PriceListID INTEGER NULL,
  WebItem INTEGER NOT NULL DEFAULT 0,
  WebUpdate INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE Customers (
  CustID INTEGER PRIMARY KEY,
  CustCode TEXT NOT NULL,
  CustName TEXT NULL,
  CustEmail TEXT NULL,
  CustContact1 TEXT NULL,
  CustContact2 TEXT NULL,
  CustPhone1 TEXT NULL,
  CustPhone2 TEXT NULL,
  CustMainPhone TEXT NULL,
  CustFax TEXT NULL,
  CustStreet1 TEXT NULL,
  CustStreet2 TEXT NULL,
  CustTown TEXT NULL,
  CustCounty TEXT NULL,
  CustPostCode TEXT NULL,
  WebAcc INTEGER NOT NULL DEFAULT 0,
  WebUpdate INTEGER NOT NULL DEFAULT 0,
  CustAlias TEXT NULL,
  CustBranchSW INTEGER NOT NULL DEFAULT 0,
  CustHOAcc TEXT NULL
);

CREATE TABLE Delivery_Addresses (
  DelCustID INTEGER NOT NULL,
  DelAddID INTEGER NOT NULL,
  DelName TEXT NULL,
  DelStreet1 TEXT NULL,
  DelStreet2 TEXT NULL,
  DelTown TEXT NULL,
  DelCounty TEXT NULL,
  DelPostCode TEXT NULL,
  PRIMARY KEY (DelCustID, DelAddID)
);

CREATE TABLE Contacts (
  ConID INTEGER PRIMARY KEY,
  ConCustID INTEGER NOT NULL,
  ConName TEXT NULL,
  ConEmail TEXT NULL,
  ConPhone TEXT NULL,
  WebContact INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE Contract_Prices (
  ContractID INTEGER PRIMARY KEY,
  ContractCustID INTEGER NOT NULL,
  ContractTypeID INTEGER NULL,
  ContractFormatID INTEGER NULL,
  ContractFormatDescID INTEGER NULL,
  ContractPrice1 REAL NULL,
  ContractCost1 REAL NULL,
  ContractStart DATE NULL,
  ContractEnd DATE NULL,
  WebUpdate INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE Item_Group_1 (
  ID INTEGER PRIMARY KEY,
  ItemGroupCode TEXT NULL
);

CREATE TABLE Item_Group_2 (
  ID INTEGER PRIMARY KEY,
  ItemGroupCode TEXT NULL
);

CREATE TABLE Price_Bands (
  ID INTEGER PRIMARY KEY,
  PriceBand TEXT NULL
);

CREATE TABLE Colour_Codes (
  ID INTEGER PRIMARY KEY,
  ColourCode TEXT NULL
);
