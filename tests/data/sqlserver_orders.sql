-- The two tables of the "SM" back office's SQL Server database, as MariaDB
-- tables for the tests: the statements are executed here through the same
-- ODBC code. Column types are the back office's own choice; these fit the
-- values the program writes. ProductCode is kept short so a test can make a
-- statement fail half way through an order.

CREATE TABLE quorvel_order_header (
  WebSite VARCHAR(20), OrderNumber BIGINT NOT NULL, DespatchNotes VARCHAR(255), DeliveryChargeNet DECIMAL(10,2),
  TotalTax DECIMAL(10,2), PORef VARCHAR(50), DeliveryMethod VARCHAR(50), PayMethod VARCHAR(50), Total DECIMAL(10,2),
  CreditCardAuthCode VARCHAR(50), OrderDate VARCHAR(11), DiscountValueNet DECIMAL(10,2), CustomerID INT,
  CompanyName VARCHAR(100), FirstName VARCHAR(50), LastName VARCHAR(50), Telephone VARCHAR(30), Email VARCHAR(100),
  BackOfficeAccount VARCHAR(30), Mobile VARCHAR(30), InvoiceAddress1 VARCHAR(100), InvoiceAddress2 VARCHAR(100),
  InvoiceCity VARCHAR(50), InvoiceCounty VARCHAR(50), InvoicePostcode VARCHAR(12), InvoiceCountryCode VARCHAR(3),
  InvoiceAddressDescription VARCHAR(100), DeliveryAddress1 VARCHAR(100), DeliveryAddress2 VARCHAR(100),
  DeliveryCity VARCHAR(50), DeliveryCounty VARCHAR(50), DeliveryPostcode VARCHAR(12), DeliveryCountryCode VARCHAR(3),
  DeliveryAddressDescription VARCHAR(100), Processed TINYINT NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE quorvel_order_lines (
  WebSite VARCHAR(20), OrderNumber BIGINT NOT NULL, LineNumber INT NOT NULL, ProductCode VARCHAR(30),
  ProductDescription VARCHAR(100), CostCentreCode VARCHAR(30), OrderQuantity INT, UnitNet DOUBLE,
  VATPercentage DOUBLE, PackSize INT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
