-- The order side of one web shop's database: the tables and columns that the
-- order pick-up and the web order reader read and write, named as the shop
-- names them. Column types are ours; the shop's other tables are left out.

CREATE TABLE orders (
  idOrder INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  orderStatus INT NOT NULL DEFAULT 0,
  opTran INT NOT NULL DEFAULT 0,
  idCustomer INT NOT NULL DEFAULT 0,
  idDbSessionCart INT NOT NULL DEFAULT 0,
  idCustomerUser INT NULL DEFAULT 0,
  reportDate DATETIME NULL,
  obs TEXT NULL,
  user1 VARCHAR(255) NULL,
  user2 INT NULL,
  user3 INT NULL,
  deliveryCharge DECIMAL(12,4) NULL,
  taxAmount DECIMAL(12,4) NULL,
  total DECIMAL(12,4) NULL,
  transactionResults VARCHAR(255) NULL,
  rptSubTotal DECIMAL(12,4) NULL DEFAULT 0,
  rptDiscount DECIMAL(12,4) NULL DEFAULT 0,
  address VARCHAR(255) NULL,
  address1 VARCHAR(255) NULL,
  city VARCHAR(100) NULL,
  state VARCHAR(100) NULL,
  countryCode VARCHAR(10) NULL,
  zip VARCHAR(20) NULL,
  idAddressInvoice INT NULL DEFAULT 0,
  idAddressDelivery INT NULL DEFAULT 0,
  dealerNotes TEXT NULL,
  discountDetails TEXT NULL,
  shipmentTracking VARCHAR(255) NULL,
  vatNumber VARCHAR(50) NULL,
  rptTotal DECIMAL(12,4) NULL,
  rptDelivery DECIMAL(12,4) NULL,
  rptSubTotalDelivery DECIMAL(12,4) NULL,
  KEY orders_pickup (orderStatus, opTran)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE orders_transactions (
  idTransaction INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  IdOrder INT NOT NULL,
  IdUser INT NOT NULL DEFAULT 0,
  transactionType INT NOT NULL DEFAULT 0,
  transaction VARCHAR(255) NOT NULL,
  dateTime DATETIME NOT NULL
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE _config_store (
  cs_name VARCHAR(100) NOT NULL PRIMARY KEY,
  cs_value VARCHAR(255) NULL
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE shipments (
  idShipment INT NOT NULL PRIMARY KEY,
  shipmentDesc VARCHAR(255) NULL
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE payments (
  idPayment INT NOT NULL PRIMARY KEY,
  paymentDesc VARCHAR(255) NULL,
  idCustomerType INT NULL
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE dbSessionCart (
  idDbSessionCart INT NOT NULL PRIMARY KEY,
  idOrder INT NULL
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE cartRows (
  idCartRow INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  idDbSessionCart INT NOT NULL,
  idProduct INT NOT NULL,
  idCostCenter INT NULL DEFAULT -1,
  costCenterName VARCHAR(100) NULL,
  quantity INT NULL,
  unitPrice DECIMAL(12,4) NULL,
  personalizationDesc TEXT NULL,
  lineRef VARCHAR(255) NULL,
  KEY cartRows_cart (idDbSessionCart)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE customers_costcentres (
  idCostCentre INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  costCentreCode VARCHAR(50) NULL,
  costCentredescription VARCHAR(255) NULL,
  idCustomer INT NULL,
  active INT NULL,
  idUser INT NULL,
  KEY customers_costcentres_customer (idCustomer, costCentreCode)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE customers_departments (
  idDepartment INT NOT NULL PRIMARY KEY,
  departmentCode VARCHAR(50) NULL
) DEFAULT CHARSET=utf8mb4;
